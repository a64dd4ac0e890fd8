/*
 * Builds a temporary program folder whose uires links the built resources and points the program
 * directory there while it lives; MakeShippedApp loads the shipped UI from it.
 */
#include "ShippedFolder.h"

#include <QFile>

#include "platform/ProgramDir.h"
#include "ui/controls/ProgramControls.h"
#include "uires/NamedIds.h"

ShippedFolder::ShippedFolder() {
    valid_ = dir_.isValid() &&
             QFile::link(QStringLiteral(VHK_UIRES_DIR), dir_.path() + QStringLiteral("/uires"));
    // The program directory is pointed here even when the folder or link failed.
    platform::SetProgramDirectoryForTesting(dir_.path().toStdWString());
}

ShippedFolder::~ShippedFolder() {
    platform::SetProgramDirectoryForTesting({});
}

std::unique_ptr<kit::SApplication> MakeShippedApp(const ShippedFolder& folder) {
    auto app = std::make_unique<kit::SApplication>((folder.ProgramDir() + "/uires").toStdWString());
    app->NamedIds().Set(uires::NamedIds());
    app->LoadUiDef(L"uidef:xml_init");
    app->GetTimeline().SetAutomatic(false);
    RegisterProgramControls(app->Factory());
    return app;
}
