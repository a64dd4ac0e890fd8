#pragma once

#include <string>

#include "ui/kit/SMessageBox.h"

class QWidget;

// The messages the program shows, all with the caption "Warning".
struct WarningMessage {
    const wchar_t* text;
    kit::MessageButtons buttons;
    // Only the reset question belongs to the main window; the others have no owner.
    bool ownedByMainWindow;
    // The answer Enter gives: for a question that destroys something, the safe one.
    int defaultAnswer = kit::kIdOk;
};

namespace warnings {
constexpr const wchar_t* kCaption = L"Warning";
constexpr WarningMessage kKeyboardMissingAtStart{L"Please insert USB device!",
                                                 kit::MessageButtons::Ok, false};
constexpr WarningMessage kKeyboardNotOpen{L"Please insert USB device", kit::MessageButtons::Ok,
                                          false};
constexpr WarningMessage kFirmwareLatest{
    L"The firmware is already the latest version and no upgrade is required.",
    kit::MessageButtons::Ok, false};
// The answer of a firmware check that read the version again: nothing is transferred.
constexpr WarningMessage kNoNewerFirmware{L"No newer firmware is available for this keyboard.",
                                          kit::MessageButtons::Ok, false};
constexpr WarningMessage kRestoreQuestion{
    L"All settings will be restored, are you sure you want to continue?",
    kit::MessageButtons::OkCancel, true, kit::kIdCancel};
}  // namespace warnings

// Shows a message and answers kit::kIdOk or kit::kIdCancel.
class IWarnings {
public:
    virtual ~IWarnings() = default;
    virtual int Show(const WarningMessage& message) = 0;
};

// The kit's message box. Every message is traced with its text first, so that a run without
// a display still tells what it would have asked. Without a display nobody can answer, so the
// box is not shown: a message with OK alone is taken as read, a question as cancelled (a
// destructive step never runs unconfirmed).
class KitWarnings final : public IWarnings {
public:
    explicit KitWarnings(QWidget& mainWindow) : mainWindow_(mainWindow) {}
    int Show(const WarningMessage& message) override;

    // False on the platforms without a screen to show a box on ("offscreen", "minimal"),
    // unless a test that answers the box itself asked for it to be shown anyway.
    static bool HasDisplay();
    static void ShowWithoutDisplayForTesting(bool show);

private:
    QWidget& mainWindow_;
};
