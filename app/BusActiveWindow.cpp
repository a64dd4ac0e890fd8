/*
 * Takes the desktop's reports of the activated window as D-Bus slot calls on an object registered
 * at kObjectPath, and keeps the last report for the platform::IActiveWindow queries. A subclass
 * constructs it and calls Offer to register it. From then on, each accepted Activated call
 * replaces the current window, arms the one-shot change that TakeChange hands out, rebuilds the
 * open applications and then runs onChange_.
 */
#include "app/BusActiveWindow.h"

#include <QDBusConnectionInterface>

#include <algorithm>

#include "platform/Trace.h"

namespace {

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// A desktop file's name without ".desktop", as the other desktops give it.
std::string ApplicationId(const QString& desktopFile) {
    QString name = desktopFile;
    if (name.endsWith(QLatin1String(".desktop"))) {
        // chop(8) drops exactly the eight characters of ".desktop", so "foo.desktop" becomes "foo"
        // while a name without the suffix stays as it is.
        name.chop(8);
    }
    return Utf8(name);
}

}  // namespace

BusActiveWindow::BusActiveWindow(QDBusConnection bus, QString desktopService,
                                 std::function<void()> onChange)
    : bus_(std::move(bus)),
      desktopService_(std::move(desktopService)),
      onChange_(std::move(onChange)) {}

bool BusActiveWindow::OnBus(const QDBusConnection& bus, const QString& service) {
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(service).value();
}

BusActiveWindow::~BusActiveWindow() {
    if (offered_) {
        // Only what Offer registered is unregistered; after a failed Offer the path is left to
        // whoever holds it.
        bus_.unregisterObject(QLatin1String(kObjectPath));
    }
}

bool BusActiveWindow::Offer() {
    offered_ =
        bus_.registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportAllSlots);
    if (!offered_) {
        platform::Trace("windows: cannot offer %s on the session bus\n", kObjectPath);
    }
    return offered_;
}

std::optional<platform::WindowClass> BusActiveWindow::TakeChange() {
    // Hands the pending change out once: a second call without a new report gives nullopt.
    return std::exchange(change_, std::nullopt);
}

void BusActiveWindow::Activated(const QString& resourceClass, const QString& resourceName,
                                const QString& desktopFile, const QString& openApplications) {
    // Only the desktop speaks here; anything else on the bus is not listened to.
    if (!calledFromDBus() ||
        message().service() != bus_.interface()->serviceOwner(desktopService_).value()) {
        return;
    }
    current_ = {Utf8(resourceName), Utf8(resourceClass), ApplicationId(desktopFile)};
    change_ = current_;
    // Rebuilt from scratch on each report; SkipEmptyParts drops blank and trailing lines, and two
    // windows of one application give a single entry.
    open_.clear();
    for (const QString& name : openApplications.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        platform::WindowClass window = platform::ApplicationWindow(ApplicationId(name));
        if (std::find(open_.begin(), open_.end(), window) == open_.end()) {
            open_.push_back(std::move(window));
        }
    }
    // Runs after all three fields are set, so a callback reading Current, TakeChange or
    // OpenWindows sees this report.
    onChange_();
}
