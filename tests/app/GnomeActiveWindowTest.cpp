// The GNOME source of the active window against a fake GNOME Shell on a private session bus of
// the test's own: the bus name the extension calls, the windows it reports, callers other than
// the Shell, the extension's state as the Shell tells it, and a second program.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>
#include <QThread>
#include <QVariantMap>

#include "app/GnomeActiveWindow.h"
#include "tests/app/PrivateBus.h"

namespace {

// What GNOME Shell's extensions interface tells of an extension, as far as the program asks.
class FakeExtensions final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.Extensions")

public:
    // The Shell's states: 1 enabled, 2 disabled; 0 here: not installed.
    std::atomic<int> state = 0;

public Q_SLOTS:
    QVariantMap GetExtensionInfo(const QString& uuid) {
        if (state == 0 || uuid != QLatin1String(GnomeActiveWindow::kExtensionUuid)) {
            return {};
        }
        // The Shell gives every number as a double.
        return {{QStringLiteral("uuid"), uuid},
                {QStringLiteral("state"), static_cast<double>(state)}};
    }
};

// The fake answers on a thread of its own, as the Shell in its process would.
class AnsweringThread {
public:
    explicit AnsweringThread(QObject& object) {
        object.moveToThread(&thread_);
        thread_.start();
    }
    ~AnsweringThread() {
        thread_.quit();
        thread_.wait();
    }

private:
    QThread thread_;
};

}  // namespace

class GnomeActiveWindowTest : public QObject {
    Q_OBJECT

private:
    static bool OfferShell(QDBusConnection& shell, FakeExtensions& extensions) {
        return shell.registerService(QStringLiteral("org.gnome.Shell")) &&
               shell.registerObject(QStringLiteral("/org/gnome/Shell"), &extensions,
                                    QDBusConnection::ExportAllSlots);
    }
    // What the extension does on a focus change: a call to the program's name.
    static void Report(QDBusConnection& from, const QStringList& args) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(GnomeActiveWindow::kServiceName),
            QLatin1String(GnomeActiveWindow::kObjectPath),
            QStringLiteral("org.vhidkey.ActiveWindow"), QStringLiteral("Activated"));
        for (const QString& arg : args) {
            call << arg;
        }
        from.send(call);
    }

private slots:
    void theExtensionReportsTheFocusedWindowUnderTheProgramsName() {
        PrivateBus bus;
        QVERIFY(bus.Started());
        QDBusConnection shell = bus.Connect(QStringLiteral("shell"));
        QDBusConnection program = bus.Connect(QStringLiteral("program"));
        QDBusConnection other = bus.Connect(QStringLiteral("other"));
        FakeExtensions extensions;
        QVERIFY(OfferShell(shell, extensions));
        AnsweringThread answering(extensions);
        int changes = 0;
        auto source = GnomeActiveWindow::Create(program, [&changes] { ++changes; });
        QVERIFY(source);
        QCOMPARE(program.interface()->serviceOwner(GnomeActiveWindow::kServiceName).value(),
                 program.baseService());

        // Only the Shell is listened to.
        Report(other, {"evil", "evil", "", ""});
        Report(shell,
               {"org.gnome.TextEditor", "org.gnome.TextEditor", "org.gnome.TextEditor.desktop",
                "org.gnome.TextEditor.desktop\nfirefox-esr.desktop\n"
                "org.gnome.TextEditor.desktop"});
        QTRY_COMPARE(changes, 1);
        const platform::WindowClass editor{"org.gnome.TextEditor", "org.gnome.TextEditor",
                                           "org.gnome.TextEditor"};
        QCOMPARE(source->TakeChange(), std::optional(editor));
        QCOMPARE(source->Current(), editor);
        const std::vector<platform::WindowClass> open = source->OpenWindows();
        QCOMPARE(open.size(), std::size_t(2));
        QCOMPARE(open[1].appId, std::string("firefox-esr"));
        // An X11 window through XWayland: its WM_CLASS.
        Report(shell, {"XTerm", "xterm", "", "XTerm"});
        QTRY_COMPARE(changes, 2);
        QCOMPARE(source->TakeChange(), std::optional(platform::WindowClass{"xterm", "XTerm", ""}));

        // The name goes with the source.
        source.reset();
        QVERIFY(!program.interface()->isServiceRegistered(GnomeActiveWindow::kServiceName).value());
    }

    void theShellTellsWhetherTheExtensionIsOn() {
        PrivateBus bus;
        QVERIFY(bus.Started());
        QDBusConnection shell = bus.Connect(QStringLiteral("shell"));
        QDBusConnection program = bus.Connect(QStringLiteral("program"));
        FakeExtensions extensions;
        QVERIFY(OfferShell(shell, extensions));
        AnsweringThread answering(extensions);
        auto source = GnomeActiveWindow::Create(program, [] {});
        QVERIFY(source);
        const struct {
            int state;
            bool on;
        } cases[] = {{0, false}, {2, false}, {1, true}, {3, false}, {6, false}};
        for (const auto& each : cases) {
            extensions.state = each.state;
            QCOMPARE(source->ExtensionOn(), each.on);
        }
    }

    void noShellOrASecondProgramGivesNoSource() {
        PrivateBus bus;
        QVERIFY(bus.Started());
        QDBusConnection program = bus.Connect(QStringLiteral("program"));
        QVERIFY(!GnomeActiveWindow::Create(program, [] {}));
        QDBusConnection shell = bus.Connect(QStringLiteral("shell"));
        FakeExtensions extensions;
        QVERIFY(OfferShell(shell, extensions));
        AnsweringThread answering(extensions);
        auto first = GnomeActiveWindow::Create(program, [] {});
        QVERIFY(first);
        QDBusConnection second = bus.Connect(QStringLiteral("second"));
        QVERIFY(!GnomeActiveWindow::Create(second, [] {}));
    }
};

QTEST_GUILESS_MAIN(GnomeActiveWindowTest)
#include "GnomeActiveWindowTest.moc"
