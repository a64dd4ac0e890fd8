/*
 * Builds the key assignment once the keyboard picture is found, then hands every key click to it
 * together with whether the keyboard is open and the main window as the dialog's owner.
 */
#include "ui/main/KeyAssignmentPart.h"

#include "config/AppConfig.h"
#include "engine/Clock.h"
#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "ui/controls/CoordButtonImage.h"
#include "ui/main/CMainDlg.h"

void KeyAssignmentPart::FindControls(kit::SHostWnd& window) {
    auto* picture = window.FindChildByName2<CoordButtonImage>(L"img_keyboard");
    // Without the picture no assignment exists, and OnKeyClick then ignores every click.
    if (!picture) {
        return;
    }
    assignment_ = std::make_unique<KeyAssignment>(KeyAssignment::Parts{
        *picture, MacroLibrary::Instance(), KeyRecordTable::Instance(), AppConfig::instance(),
        context_.filterChannel, context_.engine, SteadyClock()});
}

bool KeyAssignmentPart::OnKeyClick(int keyId, const std::wstring& keyName, int transition) {
    if (assignment_) {
        assignment_->OnKeyClicked(keyId, keyName, transition, context_.keyboard.IsOpen(),
                                  &context_.window);
    }
    // False in every case, whether or not the dialog ran.
    return false;
}
