// The layout's text and background colours reach the parts that Qt draws itself: an edit's
// box, a drop-down list's box and its open list, a list header. The application keeps Qt's light
// palette here, so a control that ignores its colours comes out light.
#include <QAbstractItemView>
#include <QImage>
#include <QTest>

#include "KitFixture.h"
#include "TestMain.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SMCListView.h"

namespace {

constexpr char kLayout[] = R"(<host size="420,320">
  <edit name="edit" pos="0,0,150,28" colorText="#E6E8EE" colorBkgnd="#262A33">Wide</edit>
  <editex name="editex" pos="0,40,150,28" colorText="#E6E8EE" colorBkgnd="#262A33">Wide</editex>
  <combobox name="combo" pos="0,80,200,30" colorText="#E6E8EE" colorBkgnd="#262A33" curSel="0">
    <item text="Wide"/><item text="Wider"/>
  </combobox>
  <mclistview name="list" pos="0,120,300,120" headerHeight="24">
    <header colorText="#E6E8EE" colorBkgnd="#262A33"><item width="120">Wide</item></header>
  </mclistview>
</host>)";

const QColor kText(0xE6, 0xE8, 0xEE);

bool IsText(QRgb pixel) {
    const QColor color(pixel);
    return std::abs(color.red() - kText.red()) < 24 &&
           std::abs(color.green() - kText.green()) < 24 &&
           std::abs(color.blue() - kText.blue()) < 24;
}

// Light but not the text: Qt's own white box.
bool IsLightBox(QRgb pixel) {
    return QColor(pixel).lightnessF() > 0.75 && !IsText(pixel);
}

// How `area` of the widget looks: the share of light pixels that are not text, and whether any
// pixel has the text colour (a glyph's stem drawn in it).
struct Look {
    double lightShare = 0;
    bool hasText = false;
};

Look LookOf(QWidget& widget, QRect area) {
    const QImage image = widget.grab().toImage();
    area = area.intersected(image.rect());
    int light = 0;
    Look look;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            light += IsLightBox(image.pixel(x, y)) ? 1 : 0;
            look.hasText = look.hasText || IsText(image.pixel(x, y));
        }
    }
    look.lightShare = area.isEmpty() ? 1 : double(light) / (area.width() * area.height());
    return look;
}

}  // namespace

class KitColoursTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        session_ = std::make_unique<GallerySession>(L"LAYOUT:extra", kLayout);
        QVERIFY(session_->IsCreated());
        QVERIFY(session_->Show());
    }
    void cleanup() { session_.reset(); }

    void qtDrawnPartsTakeTheLayoutsColours_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("edit") << "edit";
        QTest::newRow("editex") << "editex";
        QTest::newRow("combobox") << "combo";
        QTest::newRow("list header") << "list";
    }
    void qtDrawnPartsTakeTheLayoutsColours() {
        QFETCH(QString, name);
        kit::Control* control = session_->Host().FindChildByName(name.toStdWString());
        QVERIFY(control);
        QWidget* widget = &control->Widget();
        if (auto* list = dynamic_cast<kit::SMCListView*>(control)) {
            widget = list->GetHeaderCtrl();
        }
        // Inside the frame: the text and the box behind it.
        const Look look = LookOf(*widget, widget->rect().adjusted(3, 3, -3, -3));
        QVERIFY2(look.lightShare < 0.1, qPrintable(QString::number(look.lightShare)));
        QVERIFY(look.hasText);
    }

    void openListTakesTheLayoutsColours() {
        auto* combo = session_->Host().FindChildByName2<kit::SComboBox>(L"combo");
        QVERIFY(combo);
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        const Look look = LookOf(*view->viewport(), view->viewport()->rect());
        combo->hidePopup();
        QVERIFY2(look.lightShare < 0.1, qPrintable(QString::number(look.lightShare)));
        QVERIFY(look.hasText);
    }

private:
    std::unique_ptr<GallerySession> session_;
};

static RegisterTest<KitColoursTest> registerKitColoursTest;

#include "KitColoursTest.moc"
