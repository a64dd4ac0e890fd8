#pragma once

#include "ui/kit/SEdit.h"

// Edit ("editex") that reports the Enter key instead of taking it, and that a click enables
// when it is disabled.
class SEditEx : public kit::SEdit {
public:
    static constexpr const wchar_t* kTag = L"editex";
    static constexpr const wchar_t* kKeyEnterEventName = L"on_key_enter";

    explicit SEditEx(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
