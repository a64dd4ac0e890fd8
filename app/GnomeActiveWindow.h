#pragma once

#include <QDBusConnection>

#include <functional>
#include <memory>

#include "app/BusActiveWindow.h"

// The active window of GNOME Shell: GNOME tells ordinary clients nothing of other windows, so
// a small Shell extension of ours (shipped in the package, enabled by the user) calls this
// object back on the session bus with each focus change: the window's WM_CLASS class and
// instance (a Wayland window's app_id), its application (the sandbox's id, the desktop file
// the Shell matched, GTK's application id, or a Wayland window's app_id) and the applications
// of the open windows. The
// extension finds the program by the bus name this object takes, and reports the focused
// window as soon as the name appears, whichever of the two started first.
class GnomeActiveWindow final : public BusActiveWindow {
public:
    // The extension's id, as `gnome-extensions enable` and the Extensions app know it.
    static constexpr const char* kExtensionUuid = "vhidkey-windows@vhidkey.org";
    // The name the extension calls.
    static constexpr const char* kServiceName = "org.vhidkey.ActiveWindow";

    // Listens for the extension; `onChange` runs after each window it reports. nullptr when
    // GNOME Shell is not on `bus` or the name is taken (traced). Made whether the extension is
    // on or not: turned on later, it reports at once.
    static std::unique_ptr<GnomeActiveWindow> Create(QDBusConnection bus,
                                                     std::function<void()> onChange);
    ~GnomeActiveWindow() override;

    // Whether GNOME Shell runs the extension now (asked of the Shell each time).
    bool ExtensionOn();

private:
    GnomeActiveWindow(QDBusConnection bus, std::function<void()> onChange);

    bool named_ = false;
};
