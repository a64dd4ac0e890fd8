#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "platform/ActiveWindow.h"

// The active window of KDE Plasma (KWin, on Wayland and on X11): a small KWin script, loaded
// through KWin's scripting interface on the session bus, calls this object back on the bus
// with each window activated: its resource class and name (WM_CLASS's class and instance; for
// a Wayland window its app_id and program) and its desktop file's name, and the applications
// of the windows open then. KWin tells ordinary clients nothing of other windows; a script
// runs inside it and may call any service on the bus, and it is the way KWin offers to every
// program (its window-management Wayland protocol is kept for Plasma's own shell). The script
// is unloaded when this object goes.
class KWinActiveWindow final : public QObject,
                               protected QDBusContext,
                               public platform::IActiveWindow {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vhidkey.ActiveWindow")

public:
    // The script's name in KWin, and where this object is on the bus.
    static constexpr const char* kPluginName = "vhidkey-windows";
    static constexpr const char* kObjectPath = "/org/vhidkey/ActiveWindow";

    // Loads and starts the script; `onChange` runs after each window the script reports.
    // nullptr (traced) when KWin is not on `bus` or refused the script. The script is written
    // into `scriptFolder` (the user's runtime folder: KWin, the same user, reads it there).
    static std::unique_ptr<KWinActiveWindow> Create(QDBusConnection bus,
                                                    const QString& scriptFolder,
                                                    std::function<void()> onChange);
    ~KWinActiveWindow() override;

    platform::WindowClass Current() override { return current_; }
    std::optional<platform::WindowClass> TakeChange() override;
    std::vector<platform::WindowClass> OpenWindows() override { return open_; }

public Q_SLOTS:
    // Called by the script: the window activated (all empty for none) and the applications of
    // the open windows, one a line.
    Q_NOREPLY void Activated(const QString& resourceClass, const QString& resourceName,
                             const QString& desktopFile, const QString& openApplications);

private:
    KWinActiveWindow(QDBusConnection bus, std::function<void()> onChange);
    bool Load(const QString& scriptPath);

    QDBusConnection bus_;
    // KWin's own name on the bus: the only caller listened to.
    QString kwin_;
    std::function<void()> onChange_;
    platform::WindowClass current_;
    std::optional<platform::WindowClass> change_;
    std::vector<platform::WindowClass> open_;
    bool loaded_ = false;
};
