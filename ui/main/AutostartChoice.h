#pragma once

class QMenu;

// The "Start with the desktop" entry of the "more" menu: a check mark while the user's
// autostart entry is on; choosing it turns the entry on (starting this program's command
// hidden) or off. A failure is traced and shows as the unchanged mark the next time.
void ShowAutostartState(QMenu& menu, int command);
void ToggleAutostart();
