#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>

#include "app/BusActiveWindow.h"

// The active window of KDE Plasma (KWin, on Wayland and on X11): a small KWin script, loaded
// through KWin's scripting interface on the session bus, calls this object back on the bus
// with each window activated: its resource class and name (WM_CLASS's class and instance; for
// a Wayland window its app_id and program) and its desktop file's name, and the applications
// of the windows open then. KWin tells ordinary clients nothing of other windows; a script
// runs inside it and may call any service on the bus, and it is the way KWin offers to every
// program (its window-management Wayland protocol is kept for Plasma's own shell). The script
// is unloaded when this object goes.
class KWinActiveWindow final : public BusActiveWindow {
public:
    // The script's name in KWin.
    static constexpr const char* kPluginName = "vhidkey-windows";

    // Loads and starts the script; `onChange` runs after each window the script reports.
    // nullptr (traced) when KWin is not on `bus` or refused the script. The script is written
    // into `scriptFolder` (the user's runtime folder: KWin, the same user, reads it there).
    static std::unique_ptr<KWinActiveWindow> Create(QDBusConnection bus,
                                                    const QString& scriptFolder,
                                                    std::function<void()> onChange);
    ~KWinActiveWindow() override;

private:
    KWinActiveWindow(QDBusConnection bus, std::function<void()> onChange);
    bool Load(const QString& scriptPath);

    bool loaded_ = false;
};
