#pragma once

#include "ui/main/KeyAssignment.h"
#include "ui/main/MainWindowPart.h"

// The main window's keyboard view: a released click on a key of the picture, while the keyboard
// is connected, runs the key assignment for that key.
class KeyAssignmentPart : public IMainWindowPart {
public:
    explicit KeyAssignmentPart(MainWindowContext& context) : context_(context) {}

    void FindControls(kit::SHostWnd& window) override;
    bool OnKeyClick(int keyId, const std::wstring& keyName, int transition) override;

private:
    MainWindowContext& context_;
    std::unique_ptr<KeyAssignment> assignment_;
};
