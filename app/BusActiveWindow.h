#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "platform/ActiveWindow.h"

// The active window as a piece of the desktop's own code reports it over the session bus (a
// KWin script, a GNOME Shell extension): this object, at kObjectPath, takes its calls, one
// with each window activated, and hears only the desktop's own service.
class BusActiveWindow : public QObject, protected QDBusContext, public platform::IActiveWindow {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vhidkey.ActiveWindow")

public:
    static constexpr const char* kObjectPath = "/org/vhidkey/ActiveWindow";

    ~BusActiveWindow() override;

    platform::WindowClass Current() override { return current_; }
    std::optional<platform::WindowClass> TakeChange() override;
    std::vector<platform::WindowClass> OpenWindows() override { return open_; }

public Q_SLOTS:
    // The window activated: its class and name (WM_CLASS's class and instance; for a Wayland
    // window its app_id), its desktop file's name (all empty for none), and the applications of
    // the open windows, one a line.
    Q_NOREPLY void Activated(const QString& resourceClass, const QString& resourceName,
                             const QString& desktopFile, const QString& openApplications);

protected:
    // Whether `service` (the desktop's) is on `bus`.
    static bool OnBus(const QDBusConnection& bus, const QString& service);
    // Listens to calls from the owner of `desktopService` (asked at each call: a desktop that
    // restarts comes back under a new connection); `onChange` runs after each report.
    BusActiveWindow(QDBusConnection bus, QString desktopService, std::function<void()> onChange);
    // Offers this object on the bus; false (traced) when the path is taken.
    bool Offer();
    QDBusConnection& Bus() { return bus_; }

private:
    QDBusConnection bus_;
    QString desktopService_;
    std::function<void()> onChange_;
    bool offered_ = false;
    platform::WindowClass current_;
    std::optional<platform::WindowClass> change_;
    std::vector<platform::WindowClass> open_;
};
