/*
 * Tracks the keyboard connection for the main window: OpenAtStart opens it once, OnDeviceChange
 * reopens it on arrival or closes it on removal, and the firmware check closes and reopens it to
 * read the version again. Each path that learns a version writes it to the version label through
 * FirmwareVersionText. A lost keyboard ends the program by destroying the window, unless the
 * factory reset has set resetPending_, in which case only the label changes. resetPending_ is
 * cleared when the keyboard opens again on arrival.
 */
#include "ui/main/DeviceStatus.h"

#include "hid/HidDiscovery.h"
#include "platform/Trace.h"
#include "ui/kit/Control.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SWindow.h"
#include "ui/main/LightingPanel.h"

namespace {

constexpr int32_t kUnknownVersion = -1;
constexpr int32_t kLatestVersion = 0x100;  // 1.0
// Translated by the label itself, so that it follows a language switch.
constexpr const wchar_t* kKeyboardAwayText = L"Keyboard not connected";

// Through the translators in the empty context, as the version label's texts are listed.
std::wstring TranslateText(std::wstring_view text) {
    // Without a running application the text stays untranslated.
    if (kit::SApplication* app = kit::SApplication::Current()) {
        return app->Translators().Translate(L"", text);
    }
    return std::wstring(text);
}

}  // namespace

std::wstring FirmwareVersionText(int32_t version, const TextTranslation& translate) {
    std::wstring text = translate(L"Firmware");
    // Version 0x203 gives "Firmware: v2.3", with the high byte as major and the low byte as minor;
    // version 0 reads as an early version.
    if (version != 0) {
        text += L": v" + std::to_wstring(version >> 8) + L"." + std::to_wstring(version & 0xFF);
    } else {
        text += translate(L": ") + translate(L"Early version");
    }
    return text;
}

DeviceStatus::DeviceStatus(const AppConfig& config, IKeyboardLink& keyboard, LightingPanel& panel,
                           IKeyActions& keyActions, IMainWindowShell& window, IWarnings& warnings)
    : config_(config),
      keyboard_(keyboard),
      panel_(panel),
      keyActions_(keyActions),
      window_(window),
      warnings_(warnings) {}

void DeviceStatus::FindControls(const kit::Control& root) {
    // May stay null; both label writers check it.
    versionLabel_ = root.FindChildByName2<kit::SStatic>(L"version");
}

bool DeviceStatus::OpenAtStart() {
    // On failure the initialisation stops here: the window is destroyed whether or not the warning
    // shows.
    if (!keyboard_.OpenByConfiguration()) {
        keyboard_.ForgetFirmwareVersion();
        ShowFirmwareVersion();
        if (warnWhenMissing_) {
            warnings_.Show(warnings::kKeyboardMissingAtStart);
        } else {
            platform::Trace("start-up: the keyboard is not plugged in; ending without a message\n");
        }
        window_.DestroyWindow();
        return false;
    }
    if (keyboard_.IsOpen()) {
        keyboard_.QueryFirmwareVersion();
    }
    ShowFirmwareVersion();
    return true;
}

void DeviceStatus::ShowFirmwareVersion() {
    const int32_t version = keyboard_.FirmwareVersion();
    if (version == kUnknownVersion || !versionLabel_) {
        return;
    }
    versionLabel_->SetWindowText(FirmwareVersionText(version, TranslateText));
}

void DeviceStatus::ShowKeyboardAway() {
    if (versionLabel_) {
        versionLabel_->SetWindowText(kKeyboardAwayText);
    }
}

int DeviceStatus::OnDeviceChange(uint32_t eventCode, const std::wstring& interfacePath) {
    // Other event codes, and paths that do not parse as HID interfaces, are ignored.
    if (eventCode != kDeviceArrival && eventCode != kDeviceRemoveComplete) {
        return 0;
    }
    if (!ParseHidInterfacePath(interfacePath.c_str(), nullptr, nullptr, nullptr, nullptr)) {
        return 0;
    }
    const bool isKeyboard = MatchesKeyboardIdentity(interfacePath.c_str(), config_);
    if (eventCode == kDeviceArrival) {
        OnArrival(interfacePath, isKeyboard);
    } else if (isKeyboard) {
        OnRemoval();
    }
    return 0;
}

void DeviceStatus::OnArrival(const std::wstring& path, bool isKeyboard) {
    if (isKeyboard) {
        if (keyboard_.OpenByPath(path)) {
            keyboard_.QueryFirmwareVersion();
            ShowFirmwareVersion();
            keyboard_.StampLastCommandTime();
            panel_.ShowEffect(true);
            panel_.ShowSideLight(true);
            // A keyboard that restarted shows its own defaults until it is told again.
            panel_.SendCurrentLighting();
            window_.MarkAssignedKeys();
            // The keyboard is back after a reset, so a later removal ends the program again.
            resetPending_ = false;
        } else {
            keyboard_.ForgetFirmwareVersion();
            ShowKeyboardAway();
        }
    }
    // Runs for any parsed HID arrival, even another device or a failed open.
    keyActions_.ReopenFilterDevice();
}

void DeviceStatus::OnRemoval() {
    keyboard_.Close();
    keyboard_.ForgetFirmwareVersion();
    if (resetPending_) {
        ShowKeyboardAway();
    } else {
        window_.DestroyWindow();
    }
}

void DeviceStatus::OnCommand(int id) {
    if (id == kCommandFirmwareCheck) {
        CheckFirmwareUpgrade();
    } else if (id == kCommandClose) {
        window_.PostClose();
    }
}

void DeviceStatus::CheckFirmwareUpgrade() {
    if (!keyboard_.IsOpen()) {
        warnings_.Show(warnings::kKeyboardNotOpen);
        return;
    }
    // Only an exact match with 0x100 counts as latest; any other version goes on to the reread.
    if (keyboard_.FirmwareVersion() == kLatestVersion) {
        warnings_.Show(warnings::kFirmwareLatest);
        return;
    }
    // No firmware is transferred: reopening reads the version again.
    keyboard_.Close();
    if (!keyboard_.OpenByConfiguration()) {
        keyboard_.ForgetFirmwareVersion();
        ShowKeyboardAway();
        warnings_.Show(warnings::kKeyboardNotOpen);
        return;
    }
    keyboard_.QueryFirmwareVersion();
    ShowFirmwareVersion();
    warnings_.Show(warnings::kNoNewerFirmware);
}
