/*
 * Follows the active window under KWin by having KWin run a script that reports each activation
 * back over the session bus. Create goes in order: KWin must be on the bus, this object is offered
 * there, the script is written with this connection's unique bus name and object path filled in,
 * and KWin is asked to load and start it; any failed step gives nullptr. Load marks the script
 * loaded once KWin accepts it, and only then does the destructor unload it by its plugin name.
 */
#include "app/KWinActiveWindow.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>

#include "platform/Trace.h"

namespace {

// KWin's scripting interface on the session bus.
constexpr char kKWinService[] = "org.kde.KWin";
constexpr char kScriptingPath[] = "/Scripting";
constexpr char kScriptingInterface[] = "org.kde.kwin.Scripting";
// A call KWin does not answer in this time has failed (it would hold the window).
constexpr int kCallTimeoutMs = 3000;

// Runs inside KWin 5 (clientActivated, activeClient, clientList; names as byte arrays) and 6
// (windowActivated, activeWindow, windowList). %1 is this program's name on the bus, %2 the
// object's path.
constexpr char kScript[] = R"js(
function text(value) {
    if (value === undefined || value === null)
        return "";
    if (value instanceof ArrayBuffer) {
        var bytes = new Uint8Array(value), result = "";
        for (var i = 0; i < bytes.length; ++i)
            result += String.fromCharCode(bytes[i]);
        return result;
    }
    return String(value);
}
function report(window) {
    var windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
    var open = [];
    for (var i = 0; i < windows.length; ++i)
        open.push(text(windows[i].desktopFileName) || text(windows[i].resourceClass));
    callDBus("%1", "%2", "org.vhidkey.ActiveWindow", "Activated",
             window ? text(window.resourceClass) : "", window ? text(window.resourceName) : "",
             window ? text(window.desktopFileName) : "", open.join("\n"));
}
(workspace.windowActivated || workspace.clientActivated).connect(report);
report(workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient);
)js";

// Trace takes narrow strings, so Qt text goes in as UTF-8.
std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace

std::unique_ptr<KWinActiveWindow> KWinActiveWindow::Create(QDBusConnection bus,
                                                           const QString& scriptFolder,
                                                           std::function<void()> onChange) {
    // Without KWin on the bus no script could run, so nothing is offered or written.
    if (!OnBus(bus, QLatin1String(kKWinService))) {
        return nullptr;
    }
    std::unique_ptr<KWinActiveWindow> self(new KWinActiveWindow(bus, std::move(onChange)));
    // The object is offered before the script exists, since the script calls back once as soon as
    // it starts.
    if (!self->Offer()) {
        return nullptr;
    }
    const QString path = scriptFolder + QLatin1String("/vhidkey-kwin-windows.js");
    QFile file(path);
    // baseService() is this connection's unique name, so the script's calls reach this connection
    // and no other.
    const QByteArray script =
        QString::fromLatin1(kScript).arg(bus.baseService(), QLatin1String(kObjectPath)).toUtf8();
    // A short write or a failed flush counts as failure, so KWin is never handed a partial script.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(script) != script.size() || !file.flush()) {
        platform::Trace("windows: cannot write the KWin script %s\n", Utf8(path).c_str());
        return nullptr;
    }
    file.close();
    if (!self->Load(path)) {
        return nullptr;
    }
    return self;
}

KWinActiveWindow::KWinActiveWindow(QDBusConnection bus, std::function<void()> onChange)
    : BusActiveWindow(std::move(bus), QLatin1String(kKWinService), std::move(onChange)) {}

KWinActiveWindow::~KWinActiveWindow() {
    if (loaded_) {
        QDBusInterface scripting(QLatin1String(kKWinService), QLatin1String(kScriptingPath),
                                 QLatin1String(kScriptingInterface), Bus());
        scripting.setTimeout(kCallTimeoutMs);
        scripting.call(QStringLiteral("unloadScript"), QLatin1String(kPluginName));
    }
}

bool KWinActiveWindow::Load(const QString& scriptPath) {
    QDBusInterface scripting(QLatin1String(kKWinService), QLatin1String(kScriptingPath),
                             QLatin1String(kScriptingInterface), Bus());
    scripting.setTimeout(kCallTimeoutMs);
    // A script an earlier run left (killed) calls a name that has gone; it makes way.
    scripting.call(QStringLiteral("unloadScript"), QLatin1String(kPluginName));
    const QDBusReply<int> id =
        scripting.call(QStringLiteral("loadScript"), scriptPath, QLatin1String(kPluginName));
    // A failed reply and a negative id both mean KWin refused the script.
    if (!id.isValid() || id.value() < 0) {
        platform::Trace("windows: KWin did not load the script: %s\n",
                        Utf8(id.error().message()).c_str());
        return false;
    }
    // Set before start is asked for, so a script KWin holds is unloaded by the destructor even
    // when starting it fails.
    loaded_ = true;
    const QDBusMessage started = scripting.call(QStringLiteral("start"));
    if (started.type() == QDBusMessage::ErrorMessage) {
        platform::Trace("windows: KWin did not start the script: %s\n",
                        Utf8(started.errorMessage()).c_str());
        return false;
    }
    return true;
}
