/*
 * Wraps a QSystemTrayIcon in a kit window that takes no room of its own. Layout attributes set the
 * icon, the tooltip and the menu reference, and the tray icon's activation is routed to toggling
 * the host window or popping up the menu. The tooltip is rebuilt from the translated tip and a
 * run-time detail whenever either of them, or the language, changes. Icons come through the
 * application's image loader, and OnCreate puts the icon into the tray.
 */
#include "ui/kit/SShellNotifyIcon.h"

#include <QApplication>
#include <QCursor>

#include "platform/Trace.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SHostWnd.h"
#include "ui/kit/Text.h"
#include "ui/kit/TrayHiding.h"

namespace kit {
namespace {

// Without a current application there is no icon. A name that has no file path in the resources is
// looked up as "ICON:" plus the name, so "ICON_LOGO" becomes "ICON:ICON_LOGO"; a name with a path
// is passed as it stands.
QIcon LoadIcon(std::wstring_view name) {
    SApplication* app = SApplication::Current();
    if (!app) {
        return {};
    }
    // Through the kit's image cache: the icon is set twice while the window is built.
    const std::wstring reference = app->Resources().FilePath(name).empty()
                                       ? L"ICON:" + std::wstring(name)
                                       : std::wstring(name);
    const QPixmap image = app->LoadImage(reference);
    return image.isNull() ? QIcon() : QIcon(image);
}

}  // namespace

SShellNotifyIcon::SShellNotifyIcon(QWidget* parent) : SWindow(parent) {
    AddClassTag(kTag);
    // A zero size: the window only carries the tray icon and takes no room in its parent's layout.
    setFixedSize(0, 0);
    // The default icon, set at construction; an "ico" attribute replaces it later.
    tray_.setIcon(LoadIcon(L"ICON_LOGO"));
    QObject::connect(&tray_, &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // Trigger is a plain click and Context a right click; other activation
                         // reasons, such as a double click, do nothing.
                         if (reason == QSystemTrayIcon::Trigger) {
                             ToggleHostVisibility();
                         } else if (reason == QSystemTrayIcon::Context) {
                             // The activated signal carries no position, so the menu opens at the
                             // cursor.
                             ShowMenu(QCursor::pos());
                         }
                     });
}

bool SShellNotifyIcon::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"menu")) {
        menu_ = std::wstring(value);
        return true;
    }
    if (IEquals(name, L"ico")) {
        const QIcon icon = LoadIcon(value);
        // An icon that fails to load keeps the previous one, and the attribute answers false.
        if (!icon.isNull()) {
            tray_.setIcon(icon);
        }
        return !icon.isNull();
    }
    if (IEquals(name, L"tip")) {
        tip_ = std::wstring(value);
        // The raw tip is kept so that Retranslate can translate it again.
        tray_.setToolTip(ToQString(TipText()));
        return true;
    }
    return SWindow::SetAttribute(name, value);
}

void SShellNotifyIcon::OnCreate() {
    // Shown even without a tray: the icon docks when a tray comes up later, as a panel that
    // starts after the program at login does.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        platform::Trace("kit: no system tray yet; the tray icon docks when one comes up\n");
    }
    tray_.show();
}

void SShellNotifyIcon::Retranslate() {
    SWindow::Retranslate();
    tray_.setToolTip(ToQString(TipText()));
}

void SShellNotifyIcon::SetTipDetail(std::wstring detail) {
    detail_ = std::move(detail);
    tray_.setToolTip(ToQString(TipText()));
}

std::wstring SShellNotifyIcon::TipText() const {
    const std::wstring tip = Translate(tip_);
    // A tip of "Player" with the detail "Paused" gives "Player – Paused"; an empty detail gives
    // the translated tip alone.
    return detail_.empty() ? tip : tip + L" \u2013 " + detail_;
}

void SShellNotifyIcon::ToggleHostVisibility() {
    SHostWnd* host = GetHostWnd();
    if (!host) {
        return;
    }
    // Hiding the host under a modal window would leave that one alone, maybe minimised.
    const QWidget* modal = QApplication::activeModalWidget();
    // A modal window that is the host itself falls through to the normal toggle.
    if (modal && modal != host) {
        BringBackWithModal(*host);
        return;
    }
    // A minimised host counts as hidden, so a click brings it back instead of hiding it.
    if (host->isVisible() && !IsMinimised(*host)) {
        host->hide();
        return;
    }
    BringToFront(*host);
}

void SShellNotifyIcon::ShowMenu(const QPoint& screenPos) {
    SHostWnd* host = GetHostWnd();
    // The menu is loaded afresh for each popup, so the filler works on new entries each time.
    // Without a host, or when the load fails, nothing is shown.
    SMenu menu;
    if (host && menu.LoadMenu(menu_)) {
        if (filler_) {
            filler_(menu.Menu());
        }
        menu.Popup(screenPos, *host);
    }
}

}  // namespace kit
