/*
 * Hides a window to the tray or, when there is no tray, minimises it and records that in a dynamic
 * property. IsMinimised combines that mark with Qt's own state. BringToFront clears the mark and
 * then shows the window by the path its state calls for.
 */
#include "ui/kit/TrayHiding.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>

namespace kit {
namespace {

constexpr char kMinimisedHere[] = "kitMinimisedToNoTray";

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

void HideToTray(QWidget& window) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        window.hide();
        return;
    }
    window.setProperty(kMinimisedHere, true);
    window.showMinimized();
}

bool IsMinimised(const QWidget& window) {
    return window.isMinimized() ||
           (window.property(kMinimisedHere).toBool() && !window.isActiveWindow());
}

void BringToFront(QWidget& window) {
    const bool minimised = IsMinimised(window);
    window.setProperty(kMinimisedHere, QVariant());
    if (minimised && OnWayland()) {
        // A Wayland client cannot take its window back from the compositor's minimised
        // ones; mapped anew, the window shows.
        window.hide();
        window.show();
    } else if (minimised) {
        window.showNormal();
    } else {
        window.show();
    }
    window.raise();
    window.activateWindow();
}

void BringBackWithModal(QWidget& window) {
    BringToFront(window);
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != &window) {
        // The modal is brought forward last, so it ends up above the window.
        BringToFront(*modal);
    }
}

}  // namespace kit
