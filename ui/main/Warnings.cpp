/*
 * Traces each warning and shows it in the kit's message box under the shared caption. On a
 * platform without a screen, Show answers by itself. The atomic switch lets a test force the box
 * to show anyway.
 */
#include "ui/main/Warnings.h"

#include <QGuiApplication>

#include <atomic>

#include "platform/Trace.h"
#include "ui/kit/Text.h"

namespace {
std::atomic<bool> showWithoutDisplay{false};
}  // namespace

void KitWarnings::ShowWithoutDisplayForTesting(bool show) {
    showWithoutDisplay = show;
}

bool KitWarnings::HasDisplay() {
    if (showWithoutDisplay) {
        return true;
    }
    const QString platform = QGuiApplication::platformName();
    // Only Qt's "offscreen" and "minimal" platforms count as having no display; any other platform
    // name is taken to have one.
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

int KitWarnings::Show(const WarningMessage& message) {
    const std::string text = kit::ToQString(message.text).toStdString();
    platform::Trace("Warning: %s\n", text.c_str());
    if (!HasDisplay()) {
        const bool question = message.buttons == kit::MessageButtons::OkCancel;
        platform::Trace("Warning: no display, answered %s\n", question ? "Cancel" : "OK");
        return question ? kit::kIdCancel : kit::kIdOk;
    }
    // Only messages marked as owned by the main window get it as their parent; the rest show
    // without an owner.
    QWidget* owner = message.ownedByMainWindow ? &mainWindow_ : nullptr;
    return kit::SMessageBox(owner, message.text, warnings::kCaption, message.buttons,
                            message.defaultAnswer);
}
