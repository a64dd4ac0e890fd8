#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "ui/kit/SApplication.h"

// A temporary program folder whose "uires" is the built resource folder, so that the windows
// are built from the layouts, pictures and keyboard coordinates the program ships; the data
// files are written here. The program folder points at it while it lives.
class ShippedFolder {
public:
    ShippedFolder();
    ~ShippedFolder();
    ShippedFolder(const ShippedFolder&) = delete;
    ShippedFolder& operator=(const ShippedFolder&) = delete;

    bool IsValid() const { return valid_; }
    QString ProgramDir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool valid_ = false;
};

// The kit's application over that folder as the program sets it up (the program's named ids,
// the UI definition, the program's controls), with the timeline driven by the test.
std::unique_ptr<kit::SApplication> MakeShippedApp(const ShippedFolder& folder);
