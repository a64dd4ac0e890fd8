/*
 * Tests the host window's life cycle using a subclass that counts its initialisations and can
 * destroy itself while initialising. The tests cover one-time initialisation on first show and
 * tray hiding when no tray exists. They also cover refusal to show after destruction, and the exit
 * codes SApplication::Run returns depending on what ended the loop. HostPoster is exercised by
 * posting from a worker thread and posting after destruction. The Timeline's timer is checked
 * against one handler's animating flag. Translated key labels are checked last. The loop tests
 * build an SApplication on a folder that does not exist; most tests create their own CountingHost.
 */
#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

#include "TestMain.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SHostWnd.h"
#include "ui/kit/Timeline.h"
#include "ui/kit/Translator.h"
#include "ui/kit/TrayHiding.h"
#include "ui/main/KeyMarks.h"

namespace {

// A host window that counts its initialisations.
class CountingHost : public kit::SHostWnd {
public:
    CountingHost() : kit::SHostWnd(L"LAYOUT:none") {}
    // Counts calls to OnInitWindow, so the tests can tell whether a later show ran the hook again.
    int inits = 0;
    // When set, the hook destroys the window from inside its own initialisation, which the
    // destruction tests need.
    bool destroyInInit = false;

protected:
    void OnInitWindow() override {
        ++inits;
        if (destroyInInit) {
            DestroyWindow();
        }
    }
};

}  // namespace

// The host window's life: initialisation before the first show, posts from other threads, the
// end of the message loop.
class KitHostTest : public QObject {
    Q_OBJECT

private slots:
    // Hiding and showing again must not re-run initialisation: inits stays at 1 after the second
    // show.
    void initialisationRunsOnceBeforeTheFirstShow() {
        CountingHost host;
        host.show();
        host.hide();
        host.show();
        QCOMPARE(host.inits, 1);
        QVERIFY(host.isVisible());
    }

    // Hidden where no tray could bring it back, the window would be out of reach.
    void hidingToTheTrayWithoutATrayMinimises() {
        // The test relies on the test platform having no system tray, which is the case where
        // HideToTray has to minimise instead of hiding.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        CountingHost host;
        host.show();
        kit::HideToTray(host);
        QVERIFY(host.isVisible());
        QVERIFY(host.isMinimized());
        QVERIFY(kit::IsMinimised(host));
        // BringToFront must undo the minimisation, and kit::IsMinimised must report that as well.
        kit::BringToFront(host);
        QVERIFY(host.isVisible());
        QVERIFY(!kit::IsMinimised(host));
    }

    void aDestroyedWindowNeverShowsAgain() {
        CountingHost host;
        host.destroyInInit = true;
        host.show();
        // The window is destroyed during its first show, so it stays hidden, and the later show is
        // refused rather than starting a new initialisation.
        QVERIFY(host.IsDestroyed());
        QVERIFY(!host.isVisible());
        host.show();
        QVERIFY(!host.isVisible());
    }

    void aWindowDestroyedBeforeTheLoopEndsItAtOnceWithOne() {
        kit::SApplication app(L"/nonexistent");
        CountingHost host;
        host.destroyInInit = true;
        // InitWindow is called directly, without show, so the window is already destroyed before
        // Run starts. Run must then return at once with kMainWindowQuitCode instead of waiting for
        // a loop that nothing would end.
        host.InitWindow();
        QCOMPARE(app.Run(host), kit::SApplication::kMainWindowQuitCode);
    }

    void theLoopsEndDestroysTheWindow() {
        kit::SApplication app(L"/nonexistent");
        CountingHost host;
        host.show();
        // The queued exit(7) only fires once Run's loop is spinning. Run must pass 7 through and
        // destroy the still-open window when the loop ends.
        QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
        QCOMPARE(app.Run(host), 7);
        QVERIFY(host.IsDestroyed());
    }

    void destroyingTheMainWindowEndsTheLoopWithOne() {
        kit::SApplication app(L"/nonexistent");
        CountingHost host;
        host.show();
        // Closing the main window from inside the running loop ends the loop with code 1.
        QTimer::singleShot(0, [&host] { host.close(); });
        QCOMPARE(app.Run(host), 1);
    }

    void postsFromAnotherThreadRunOnTheWindowsThread() {
        CountingHost host;
        // The poster is taken on the main thread and copied into the worker, where Post reports
        // whether the task was queued.
        const kit::HostPoster poster = host.Poster();
        std::atomic<bool> posted{false};
        Qt::HANDLE ranOn = nullptr;
        std::thread worker(
            [&] { posted = poster.Post([&] { ranOn = QThread::currentThreadId(); }); });
        // Joining first makes posted final. The task itself runs only when the main thread handles
        // events, which QTRY_COMPARE does while it polls.
        worker.join();
        QVERIFY(posted);
        QTRY_COMPARE(ranOn, QThread::currentThreadId());
    }

    void postsToADestroyedWindowAreDropped() {
        bool ran = false;
        kit::HostPoster poster;
        {
            auto host = std::make_unique<CountingHost>();
            poster = host->Poster();
            // This first post is accepted while the window lives, but destroying the window must
            // drop it before it runs. Posts made after destruction are refused.
            QVERIFY(poster.Post([&] { ran = true; }));  // queued, then the window goes
            host->DestroyWindow();
            QVERIFY(!poster.Post([&] { ran = true; }));
            QCoreApplication::processEvents();
            QVERIFY(!ran);
        }
        // The poster now outlives the host object itself, and Post must still refuse without
        // running anything.
        QVERIFY(!poster.Post([&] { ran = true; }));
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }

    void theTimerRunsOnlyWhileSomethingAnimates() {
        struct Handler : kit::ITimelineHandler {
            bool animating = false;
            void OnNextFrame() override {}
            bool IsAnimating() const override { return animating; }
        } handler;
        kit::Timeline timeline;
        // A registered handler that is not animating must not start the timer. Wake starts the
        // timer only once a handler reports IsAnimating, and a Tick that finds no handler
        // animating stops it.
        timeline.Register(&handler);
        QVERIFY(!timeline.IsTimerRunning());
        handler.animating = true;
        timeline.Wake();
        QVERIFY(timeline.IsTimerRunning());
        handler.animating = false;
        timeline.Tick();
        QVERIFY(!timeline.IsTimerRunning());
    }

    void keyLabelsCarryTheTranslatedFunctionName() {
        kit::STranslatorMgr translators;
        KeyRecord record;
        record.name = L"A";
        // Without a group the label is the name alone; with group "Group 1" it becomes "A : Group
        // 1".
        QCOMPARE(KeyLabel(record, translators), std::wstring(L"A"));
        record.group = L"Group 1";
        QCOMPARE(KeyLabel(record, translators), std::wstring(L"A : Group 1"));
        // A one-item language document whose context name is empty maps the group text. After
        // Install, only the group part of the label changes, while the key name "A" stays as it
        // is.
        pugi::xml_document document;
        document.load_string(
            "<language name='cn'><context name=''><item src='Group 1' dst='组 1'/></context>"
            "</language>");
        auto translator = std::make_shared<kit::STranslator>();
        QVERIFY(translator->Load(document.child("language")));
        translators.Install(translator);
        QCOMPARE(KeyLabel(record, translators), std::wstring(L"A : 组 1"));
    }
};

static RegisterTest<KitHostTest> registration;

#include "KitHostTest.moc"
