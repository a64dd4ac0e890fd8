// Where a button's pop-up menu opens: under the button, right edges aligned, and inside the
// space the screen leaves.
#include <QTest>

#include "TestMain.h"
#include "ui/kit/PopupPlace.h"

// Each case runs on a 1280 x 688 screen at the origin, and every expected point is the menu's
// top-left corner.
class PopupPlaceTest : public QObject {
    Q_OBJECT

private slots:
    void popupsOpenAtTheirButtonInsideTheScreen_data() {
        QTest::addColumn<QRect>("button");
        QTest::addColumn<QSize>("menu");
        QTest::addColumn<QPoint>("expected");
        // On a 1280 x 688 screen.
        const QSize menu(200, 150);
        // Button right edge 1138 + 30 = 1168, less the menu's 200, gives x 968; the button's
        // bottom 56 + 30 gives y 86.
        QTest::newRow("under, right edges aligned")
            << QRect(1138, 56, 30, 30) << menu << QPoint(968, 86);
        // 40 - 200 = -160 would leave the screen, so the menu's left edge takes the button's left
        // edge, 10.
        QTest::newRow("no room at the left: to the right")
            << QRect(10, 56, 30, 30) << menu << QPoint(10, 86);
        // Below would end at 680 + 150 = 830, past 688, so the menu ends at the button's top: 650
        // - 150 = 500.
        QTest::newRow("no room below: above")
            << QRect(600, 650, 30, 30) << menu << QPoint(430, 500);
        // The menu's right edge is pulled in to the screen's, giving 1280 - 200 = 1080.
        QTest::newRow("a button off the right edge: inside")
            << QRect(1300, 56, 30, 30) << menu << QPoint(1080, 86);
        // Below ends at 730 and above starts at -100, so the menu sits on the bottom: 688 - 400 =
        // 288.
        QTest::newRow("no room above nor below: up from the bottom")
            << QRect(600, 300, 30, 30) << QSize(200, 400) << QPoint(430, 288);
    }

    void popupsOpenAtTheirButtonInsideTheScreen() {
        QFETCH(QRect, button);
        QFETCH(QSize, menu);
        QFETCH(QPoint, expected);
        const QRect screen(0, 0, 1280, 688);
        QCOMPARE(kit::PopupPosition(button, menu, screen), expected);
    }

    void aScreenBesideTheFirstCounts() {
        // The screen starts at x 1280, so 1320 - 200 = 1120 is off it, and the menu opens at the
        // button's left, 1290.
        const QRect screen(1280, 0, 1920, 1080);
        QCOMPARE(kit::PopupPosition(QRect(1290, 40, 30, 30), QSize(200, 150), screen),
                 QPoint(1290, 70));
    }
};

static RegisterTest<PopupPlaceTest> registerPopupPlaceTest;

#include "PopupPlaceTest.moc"
