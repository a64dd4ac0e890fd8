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

}  // namespace kit
