#pragma once

#include <QImage>

class QWidget;

// A picture of the window as the screen shows it, with whatever the window manager drew around
// it (its frame, were there one), for the documentation; the window's own drawing where no
// screen can be read (offscreen).
QImage ScreenPicture(QWidget& window);
