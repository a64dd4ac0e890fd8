// The stock widgets the program shows besides its own windows take the skin's dark colours:
// menus, tooltips, and the profile name and window classes dialogs, which have no system frame
// but a caption of their own, as the kit's message box.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <optional>

#include "ShippedFolder.h"
#include "TestMain.h"
#include "ui/main/ProfileNameDialog.h"
#include "ui/main/WindowClassesDialog.h"

namespace {

// Three in four of a grid of the picture's pixels are dark, and some are light (the text).
bool IsDarkWithLightText(const QImage& picture) {
    // Light pixels are counted over every pixel. Dark pixels are sampled on a 24 x 24 grid of 576
    // points that takes in the first and last rows and columns.
    constexpr int kGrid = 24;
    int light = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            light += QColor(picture.pixel(x, y)).lightness() > 170 ? 1 : 0;
        }
    }
    int dark = 0;
    for (int i = 0; i < kGrid * kGrid; ++i) {
        // Point i = 25 falls on grid column 1 and grid row 1, at x = (w - 1) / 23 and y = (h - 1)
        // / 23. Point 575 falls on the corner (w - 1, h - 1).
        const int x = (i % kGrid) * (picture.width() - 1) / (kGrid - 1);
        const int y = (i / kGrid) * (picture.height() - 1) / (kGrid - 1);
        dark += QColor(picture.pixel(x, y)).lightness() < 64 ? 1 : 0;
    }
    // 3 in 4 of 576 means at least 432 dark samples, and a single light pixel anywhere counts as
    // text.
    return dark * 4 >= kGrid * kGrid * 3 && light > 0;
}

// Runs `look` on the next modal dialog once it shows.
void WhenNextDialogShows(std::function<void(QDialog&)> look) {
    // The timer polls every 20 ms from the event loop. It must be started before the call that
    // runs the dialog, because that call does not return until the dialog closes. It deletes
    // itself once it has found the dialog.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, look = std::move(look)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A modal widget that is not yet shown, or that is not a QDialog, is ignored and polled
        // again.
        if (!dialog || !dialog->isVisible()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        look(*dialog);
    });
    timer->start(20);
}

// True when any QLabel among the dialog's descendants has exactly this text.
bool HasLabel(const QWidget& dialog, const QString& text) {
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
                       [&text](const QLabel* label) { return label->text() == text; });
}

}  // namespace

class DarkLookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(folder_.IsValid());
        // Built once for every test in the class, from the checked folder, and held until the test
        // object goes.
        app_ = MakeShippedApp(folder_);
    }

    void menusAreDark() {
        QMenu menu;
        menu.addAction("Rename profile…");
        menu.addSeparator();
        menu.addAction("Delete profile");
        // Sized to its hint so that grab() paints the whole menu without it ever being shown.
        menu.resize(menu.sizeHint());
        QVERIFY(IsDarkWithLightText(menu.grab().toImage()));
    }

    void tooltipsAreDark() {
        QWidget owner;
        owner.resize(200, 100);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QToolTip::showText(owner.mapToGlobal(QPoint(20, 20)), "Profile menu", &owner);
        QWidget* tip = nullptr;
        // The tooltip is a top-level window of Qt's class QTipLabel; the wait ends once one is
        // visible.
        QVERIFY(QTest::qWaitFor([&tip] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->inherits("QTipLabel") && widget->isVisible()) {
                    tip = widget;
                }
            }
            return tip != nullptr;
        }));
        QVERIFY(IsDarkWithLightText(tip->grab().toImage()));
        QToolTip::hideText();
    }

    void theProfileNameDialogHasItsOwnCaptionOnly() {
        struct {
            bool frameless = false, caption = false, dark = false;
        } seen;
        // The check runs inside the dialog's own run, and reject() ends it, so AskProfileName
        // returns no name.
        WhenNextDialogShows([&seen](QDialog& dialog) {
            seen.frameless = dialog.windowFlags().testFlag(Qt::FramelessWindowHint);
            seen.caption = HasLabel(dialog, "Rename profile");
            seen.dark = IsDarkWithLightText(dialog.grab().toImage());
            dialog.reject();
        });
        QWidget owner;
        QCOMPARE(AskProfileName(&owner, "Rename profile", "Profile name:", "Profile 1"),
                 std::nullopt);
        QVERIFY(seen.frameless);
        QVERIFY(seen.caption);
        QVERIFY(seen.dark);
    }

    void theWindowClassesDialogHasItsOwnCaptionOnly() {
        const WindowClassesDialog::Texts texts = {"Window classes",
                                                  "One a line:", "Open now:", "Add"};
        // This dialog is shown without a modal run, so it is checked directly, without a timer.
        WindowClassesDialog dialog(nullptr, texts, "xterm\n", {"foot"});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(HasLabel(dialog, "Window classes"));
        QVERIFY(IsDarkWithLightText(dialog.grab().toImage()));
    }

private:
    // Must be valid before the application is made from it in initTestCase.
    ShippedFolder folder_;
    std::unique_ptr<kit::SApplication> app_;
};

static RegisterTest<DarkLookTest> registerDarkLookTest;

#include "DarkLookTest.moc"
