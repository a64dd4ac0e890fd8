#include "app/GnomeActiveWindow.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QVariantMap>

#include "platform/Trace.h"

namespace {

constexpr char kShellService[] = "org.gnome.Shell";
constexpr char kShellPath[] = "/org/gnome/Shell";
constexpr char kExtensionsInterface[] = "org.gnome.Shell.Extensions";
// GNOME Shell's state of an extension that runs.
constexpr int kStateEnabled = 1;
// A call the Shell does not answer in this time has failed (it would hold the menu).
constexpr int kCallTimeoutMs = 3000;

}  // namespace

std::unique_ptr<GnomeActiveWindow> GnomeActiveWindow::Create(QDBusConnection bus,
                                                             std::function<void()> onChange) {
    if (!OnBus(bus, QLatin1String(kShellService))) {
        return nullptr;
    }
    std::unique_ptr<GnomeActiveWindow> self(new GnomeActiveWindow(bus, std::move(onChange)));
    if (!self->Offer()) {
        return nullptr;
    }
    // Not queued behind another owner: a second program would hear nothing.
    self->named_ = bus.registerService(QLatin1String(kServiceName));
    if (!self->named_) {
        platform::Trace("windows: the bus name %s is taken; GNOME's windows are not heard\n",
                        kServiceName);
        return nullptr;
    }
    return self;
}

GnomeActiveWindow::GnomeActiveWindow(QDBusConnection bus, std::function<void()> onChange)
    : BusActiveWindow(std::move(bus), QLatin1String(kShellService), std::move(onChange)) {}

GnomeActiveWindow::~GnomeActiveWindow() {
    if (named_) {
        Bus().unregisterService(QLatin1String(kServiceName));
    }
}

bool GnomeActiveWindow::ExtensionOn() {
    QDBusInterface extensions(QLatin1String(kShellService), QLatin1String(kShellPath),
                              QLatin1String(kExtensionsInterface), Bus());
    extensions.setTimeout(kCallTimeoutMs);
    const QDBusReply<QVariantMap> info =
        extensions.call(QStringLiteral("GetExtensionInfo"), QLatin1String(kExtensionUuid));
    return info.isValid() && info.value().value(QStringLiteral("state")).toInt() == kStateEnabled;
}
