#pragma once

class QMenu;

// The "Start with the desktop" entry of the "more" menu: a check mark while the user's
// service or autostart entry is on; choosing it turns them on (starting this program's command
// hidden, when the keyboard is there) or off. systemctl runs on this thread: the choice is
// rare and the menu is closed by then. A failure is traced and shows as the unchanged mark the
// next time.
void ShowAutostartState(QMenu& menu, int command);
void ToggleAutostart();
