// The main window under a Wayland compositor (weston, started by wayland_test.sh on its X11
// backend inside Xvfb, so that xdotool's pointer reaches it as a seat's): no client-side frame,
// its caption moves it through the compositor, and minimised where no tray exists, a second
// start brings it back. Where the window is comes from the compositor's own screenshots; with
// VHK_SCREENSHOT_DIR set, one of the screen is saved there (wayland-weston.png).
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>

#include "TestMain.h"
#include "WindowRun.h"
#include "ui/kit/SButton.h"
#include "ui/main/InstanceMark.h"
#include "ui/main/ProfilePart.h"

namespace {

// The whole screen as the compositor shows it (weston-screenshooter, weston run with --debug).
QImage Screenshot() {
    QTemporaryDir folder;
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    shooter.start("weston-screenshooter", {});
    // Waited for with the loop running: the compositor asks this process for a new frame.
    if (!QTest::qWaitFor([&] { return shooter.state() == QProcess::NotRunning; }, 20000)) {
        return {};
    }
    const QStringList files = QDir(folder.path()).entryList({"*.png"});
    return files.isEmpty() ? QImage() : QImage(folder.filePath(files.front()));
}

// Where `window`'s picture lies whole on `screen`: nine in ten of a grid of its pixels match
// there (the pointer may lie over some).
std::optional<QPoint> FindOnScreen(const QImage& screen, const QImage& window) {
    constexpr int kGrid = 16;
    constexpr int kMisses = kGrid * kGrid / 10;
    // Pixels the window leaves see-through count as matching.
    const auto same = [&](int left, int top, int x, int y) {
        const QRgb pixel = window.pixel(x, y);
        return qAlpha(pixel) < 255 ||
               (screen.pixel(left + x, top + y) & 0xFFFFFF) == (pixel & 0xFFFFFF);
    };
    const QPoint centre(window.width() / 2, window.height() / 2);
    const auto matches = [&](int left, int top) {
        int misses = 0;
        for (int i = 0; i < kGrid * kGrid && misses <= kMisses; ++i) {
            const int x = (i % kGrid) * (window.width() - 1) / (kGrid - 1);
            const int y = (i / kGrid) * (window.height() - 1) / (kGrid - 1);
            misses += same(left, top, x, y) ? 0 : 1;
        }
        return misses <= kMisses;
    };
    for (int top = 0; top + window.height() <= screen.height(); ++top) {
        for (int left = 0; left + window.width() <= screen.width(); ++left) {
            if (same(left, top, centre.x(), centre.y()) && matches(left, top)) {
                return QPoint(left, top);
            }
        }
    }
    return std::nullopt;
}

// Runs xdotool on the X server that the compositor's output window lives on, with this
// process's loop running so that the window answers what the pointer does.
bool Xdotool(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start("xdotool", arguments);
    return QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 20000) &&
           xdotool.exitCode() == 0;
}

// Presses the caption at `grip` (on the screen) and drags it by `by`, in six steps.
bool DragCaption(const QPoint& grip, const QPoint& by) {
    QStringList drag = {"mousemove",
                        QString::number(grip.x()),
                        QString::number(grip.y()),
                        "sleep",
                        "0.3",
                        "mousedown",
                        "1"};
    for (int i = 1; i <= 6; ++i) {
        drag << "sleep"
             << "0.1"
             << "mousemove" << QString::number(grip.x() + by.x() * i / 6)
             << QString::number(grip.y() + by.y() * i / 6);
    }
    drag << "sleep"
         << "0.3"
         << "mouseup"
         << "1";
    return Xdotool(drag);
}

// Runs `look` on the next modal window once the compositor shows it.
void WhenNextModalShows(std::function<void(QWidget&)> look) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, look = std::move(look)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        look(*modal);
    });
    timer->start(50);
}

// Where `widget`'s picture lies whole on the screen, waited for a while; nothing when it does
// not.
std::optional<QPoint> WaitOnScreen(QWidget& widget) {
    std::optional<QPoint> at;
    const auto found = [&] {
        const QImage screen = Screenshot();
        at = screen.isNull() ? std::nullopt : FindOnScreen(screen, widget.grab().toImage());
        return at.has_value();
    };
    return QTest::qWaitFor(found, 5000) ? at : std::nullopt;
}

}  // namespace

class WaylandWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QString("wayland"));
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    }

    void init() {
        run_ = std::make_unique<WindowRun>();
        QVERIFY(run_->Started());
        run_->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(run_->window.get()));
    }

    void cleanup() { run_.reset(); }

    // The layout's caption is the window's top edge: the compositor shows the window's own
    // picture, and nothing of Qt's frame around it.
    void theWindowHasNoFrameOfQts() {
        QCOMPARE(run_->window->windowHandle()->frameMargins(), QMargins());
        QVERIFY2(QTest::qWaitFor([&] { return WindowPosition().has_value(); }, 10000),
                 "the window's picture is not on the screen whole");
        const QString folder = qEnvironmentVariable("VHK_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QVERIFY(Screenshot().save(folder + "/wayland-weston.png"));
        }
    }

    // Pressed and dragged, the caption moves the window by as much as the pointer moved
    // (towards the middle of the screen, where the compositor lets it go).
    void theCaptionMovesTheWindow() {
        std::optional<QPoint> before;
        QVERIFY(QTest::qWaitFor([&] { return (before = WindowPosition()).has_value(); }, 10000));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QPoint middle = screen.center() - QRect(*before, run_->window->size()).center();
        const QPoint step(middle.x() < 0 ? -10 : 10, middle.y() < 0 ? -5 : 5);
        QVERIFY(DragCaption(*before + QPoint(700, 20), 6 * step));
        std::optional<QPoint> after;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         after = WindowPosition();
                         return after && *after != *before;
                     },
                     10000),
                 "the window did not move");
        QCOMPARE(*after - *before, 6 * step);
    }

    // Without a tray, the minimise button minimises the window (it leaves the screen but is
    // not hidden into nothing), and a second start of the program brings it back.
    void minimisedWithoutATrayASecondStartBringsItBack() {
        run_->window->FindChildByName2<kit::SButton>(L"btn_min")->click();
        QVERIFY(run_->window->isVisible());
        QVERIFY2(QTest::qWaitFor([&] { return !WindowPosition(); }, 10000),
                 "the minimised window is still on the screen");
        QCOMPARE(ShowMarkedWindows(InstanceName(*run_->app)), 1);
        QVERIFY2(QTest::qWaitFor([&] { return WindowPosition().has_value(); }, 10000),
                 "a second start did not bring the window back");
    }

    // With the window at the screen's right edge, the menu of the profile button (at the
    // window's right edge) still lies whole on the screen.
    void theProfileMenuStaysOnTheScreen() {
        std::optional<QPoint> before;
        QVERIFY(QTest::qWaitFor([&] { return (before = WindowPosition()).has_value(); }, 10000));
        const int screenEnd = QGuiApplication::primaryScreen()->geometry().width();
        const int toTheEdge = screenEnd - (before->x() + run_->window->width());
        QVERIFY(DragCaption(*before + QPoint(700, 20), QPoint(toTheEdge, 0)));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const auto at = WindowPosition();
                         return at && at->x() + run_->window->width() == screenEnd;
                     },
                     10000),
                 "the window did not reach the screen's edge");
        std::optional<QPoint> menuAt;
        bool opened = false;
        auto* timer = new QTimer(run_->window.get());
        QObject::connect(timer, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->windowHandle() || !menu->windowHandle()->isExposed()) {
                return;
            }
            timer->stop();
            opened = true;
            menuAt = WaitOnScreen(*menu);
            menu->close();
        });
        timer->start(50);
        run_->window->FindChildByName2<kit::SButton>(L"btn_profile_menu")->click();
        QVERIFY(opened);
        QVERIFY2(menuAt, "the profile menu is not on the screen whole");
    }

    // The rename dialog has the caption it draws itself and no frame of Qt's around it.
    void theRenameDialogHasOneCaption() {
        bool ticked = false;
        WindowRun::ChooseInNextMenu(ProfilePart::kCommandRename, ticked);
        std::optional<QMargins> frame;
        bool titled = false;
        WhenNextModalShows([&](QWidget& dialog) {
            frame = dialog.windowHandle()->frameMargins();
            const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
            titled = std::any_of(labels.begin(), labels.end(), [&dialog](const QLabel* label) {
                return label->text() == dialog.windowTitle();
            });
            dialog.close();
        });
        run_->window->FindChildByName2<kit::SButton>(L"btn_profile_menu")->click();
        QVERIFY(frame);
        QCOMPARE(*frame, QMargins());
        QVERIFY(titled);
    }

private:
    // The main window's top-left corner on the screen, or nothing when it is not shown whole.
    std::optional<QPoint> WindowPosition() const {
        const QImage screen = Screenshot();
        return screen.isNull() ? std::nullopt
                               : FindOnScreen(screen, run_->window->grab().toImage());
    }

    std::unique_ptr<WindowRun> run_;
};

static RegisterTest<WaylandWindowTest> registerWaylandWindowTest;

#include "WaylandWindowTest.moc"
