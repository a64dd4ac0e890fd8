/*
 * Shows and flips the start-with-desktop setting. The menu check mirrors the platform's current
 * state, and toggling asks the platform for the opposite, running its commands and waiting for
 * them.
 */
#include "ui/main/AutostartChoice.h"

#include <QMenu>

#include "platform/AutostartEntry.h"
#include "platform/StartWithDesktop.h"
#include "platform/linux/ChildProcess.h"
#include "ui/kit/SMenu.h"

void ShowAutostartState(QMenu& menu, int command) {
    for (QAction* action : menu.actions()) {
        if (kit::SMenu::CommandOf(action) == command) {
            action->setCheckable(true);
            action->setChecked(platform::StartWithDesktopEnabled());
        }
    }
}

void ToggleAutostart() {
    platform::SetStartWithDesktop(!platform::StartWithDesktopEnabled(), platform::RunningCommand(),
                                  [](const std::vector<std::string>& argv) {
                                      // A command whose exit code is unavailable counts as -1.
                                      return platform::RunAndWait(argv).value_or(-1);
                                  });
}
