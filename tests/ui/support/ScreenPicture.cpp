#include "ScreenPicture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

QImage ScreenPicture(QWidget& window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return window.grab().toImage();
    }
    // The window manager's own drawing and placement come after the window is shown.
    QTest::qWait(300);
    const QRect frame = window.frameGeometry();
    return window.screen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .toImage();
}
