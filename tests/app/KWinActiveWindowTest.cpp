// The KWin source of the active window against a fake KWin on a private session bus of the
// test's own: the script it loads, the window the script reports, callers other than KWin,
// a refused script and the script unloaded at the end.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "app/KWinActiveWindow.h"
#include "tests/app/PrivateBus.h"

namespace {

// What KWin's scripting interface does with the calls, as far as the program sees it.
class FakeScripting final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")

public:
    int answer = 0;
    QString loadedPath;
    QString loadedName;
    QStringList calls;

public Q_SLOTS:
    int loadScript(const QString& path, const QString& name) {
        calls << QStringLiteral("load ") + name;
        loadedPath = path;
        loadedName = name;
        return answer;
    }
    void start() { calls << QStringLiteral("start"); }
    bool unloadScript(const QString& name) {
        calls << QStringLiteral("unload ") + name;
        return true;
    }
};

// The fake answers on a thread of its own, as KWin in its process would, while the program
// waits for its answers.
class ScriptingThread {
public:
    explicit ScriptingThread(FakeScripting& scripting) {
        scripting.moveToThread(&thread_);
        thread_.start();
    }
    ~ScriptingThread() {
        thread_.quit();
        thread_.wait();
    }

private:
    QThread thread_;
};

}  // namespace

class KWinActiveWindowTest : public QObject {
    Q_OBJECT

private:
    // KWin's side: the name org.kde.KWin and its scripting object.
    static bool OfferKWin(QDBusConnection& kwin, FakeScripting& scripting) {
        return kwin.registerService(QStringLiteral("org.kde.KWin")) &&
               kwin.registerObject(QStringLiteral("/Scripting"), &scripting,
                                   QDBusConnection::ExportAllSlots);
    }
    // What the script does in KWin when a window is activated.
    static void Report(QDBusConnection& from, const QString& program, const QStringList& args) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            program, QLatin1String(KWinActiveWindow::kObjectPath),
            QStringLiteral("org.vhidkey.ActiveWindow"), QStringLiteral("Activated"));
        for (const QString& arg : args) {
            call << arg;
        }
        from.send(call);
    }

private slots:
    void theScriptReportsTheActivatedWindowAndIsUnloadedAtTheEnd() {
        PrivateBus bus;
        QVERIFY(bus.Started());
        QDBusConnection kwin = bus.Connect(QStringLiteral("kwin"));
        QDBusConnection program = bus.Connect(QStringLiteral("program"));
        QDBusConnection other = bus.Connect(QStringLiteral("other"));
        FakeScripting scripting;
        QVERIFY(OfferKWin(kwin, scripting));
        ScriptingThread answering(scripting);
        QTemporaryDir folder;
        int changes = 0;
        auto source = KWinActiveWindow::Create(program, folder.path(), [&changes] { ++changes; });
        QVERIFY(source);
        // An earlier run's script makes way first; then ours is loaded and started.
        QCOMPARE(scripting.calls,
                 (QStringList{"unload vhidkey-windows", "load vhidkey-windows", "start"}));
        QFile script(scripting.loadedPath);
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(script.readAll());
        QVERIFY(text.contains(QStringLiteral("callDBus(\"%1\", \"/org/vhidkey/ActiveWindow\"")
                                  .arg(program.baseService())));
        QVERIFY(text.contains(QStringLiteral("clientActivated")));
        QVERIFY(text.contains(QStringLiteral("windowActivated")));

        // Only KWin is listened to.
        Report(other, program.baseService(), {"evil", "evil", "", ""});
        Report(kwin, program.baseService(),
               {"firefox", "Navigator", "firefox-esr.desktop",
                "firefox-esr\norg.kde.konsole\n"
                "firefox-esr"});
        QTRY_COMPARE(changes, 1);
        platform::WindowClass firefox{"Navigator", "firefox", "firefox-esr"};
        QCOMPARE(source->TakeChange(), std::optional(firefox));
        QCOMPARE(source->TakeChange(), std::nullopt);
        QCOMPARE(source->Current(), firefox);
        const std::vector<platform::WindowClass> open = source->OpenWindows();
        QCOMPARE(open.size(), std::size_t(2));
        QCOMPARE(open[0].appId, std::string("firefox-esr"));
        QCOMPARE(open[1].appId, std::string("org.kde.konsole"));
        // No window active (the desktop has the focus).
        Report(kwin, program.baseService(), {"", "", "", ""});
        QTRY_COMPARE(changes, 2);
        QCOMPARE(source->TakeChange(), std::optional(platform::WindowClass{}));

        scripting.calls.clear();
        source.reset();
        QCOMPARE(scripting.calls, QStringList{"unload vhidkey-windows"});
    }

    void aRefusedScriptOrNoKWinGivesNoSource() {
        PrivateBus bus;
        QVERIFY(bus.Started());
        QDBusConnection program = bus.Connect(QStringLiteral("program"));
        QTemporaryDir folder;
        QVERIFY(!KWinActiveWindow::Create(program, folder.path(), [] {}));
        QDBusConnection kwin = bus.Connect(QStringLiteral("kwin"));
        FakeScripting scripting;
        scripting.answer = -1;
        QVERIFY(OfferKWin(kwin, scripting));
        ScriptingThread answering(scripting);
        QVERIFY(!KWinActiveWindow::Create(program, folder.path(), [] {}));
        QVERIFY(scripting.calls.contains(QStringLiteral("load vhidkey-windows")));
        QVERIFY(!scripting.calls.contains(QStringLiteral("start")));
    }
};

QTEST_GUILESS_MAIN(KWinActiveWindowTest)
#include "KWinActiveWindowTest.moc"
