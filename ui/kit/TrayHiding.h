#pragma once

class QWidget;

namespace kit {

// Hides `window` into the tray. Where no tray is there to bring it back, it is minimised
// instead, so that it never disappears out of reach.
void HideToTray(QWidget& window);
// Minimised, as far as the program knows: Qt on Wayland forgets it at once, since the
// compositor never tells, so the window keeps in mind that HideToTray minimised it until it
// is brought back or active again.
bool IsMinimised(const QWidget& window);
// Shows `window` in front, from the tray or minimised.
void BringToFront(QWidget& window);
// BringToFront, and the modal window that waits for an answer over it, if any: that one may
// have been minimised alone, and while it is out of sight the window under it takes no input.
void BringBackWithModal(QWidget& window);

}  // namespace kit
