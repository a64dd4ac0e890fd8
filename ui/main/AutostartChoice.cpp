#include "ui/main/AutostartChoice.h"

#include <QMenu>

#include "platform/AutostartEntry.h"
#include "ui/kit/SMenu.h"

void ShowAutostartState(QMenu& menu, int command) {
    for (QAction* action : menu.actions()) {
        if (kit::SMenu::CommandOf(action) == command) {
            action->setCheckable(true);
            action->setChecked(platform::AutostartEnabled());
        }
    }
}

void ToggleAutostart() {
    platform::SetAutostart(!platform::AutostartEnabled(), platform::RunningCommand());
}
