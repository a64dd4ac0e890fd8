// The keyboard picture: its coordinates file, hit testing, selection, listener reports,
// tooltips, marks and labels, the order in which it paints and when it decodes its pictures.
#include <QTest>

#include "GalleryPictures.h"
#include "KitFixture.h"
#include "TestMain.h"
#include "ui/controls/CoordButtonImage.h"
#include "ui/kit/SHostWnd.h"
#include "ui/kit/Text.h"

namespace {

struct Click {
    int id;
    std::wstring name;
    int transition;
    unsigned flags;
    int x;
    int y;
    bool operator==(const Click&) const = default;
};

// `handle` is what each call returns; with true, the picture changes no mark for that press.
class RecordingListener : public ICoordButtonClickListener {
public:
    std::vector<Click> clicks;
    bool handle = false;
    bool OnCoordButtonClick(int keyId, const std::wstring& keyName, int transition,
                            unsigned keyFlags, int x, int y) override {
        clicks.push_back({keyId, keyName, transition, keyFlags, x, y});
        return handle;
    }
};

void Press(QWidget* widget, QPoint point) {
    SendMouse(widget, QEvent::MouseButtonPress, point);
}
void Release(QWidget* widget, QPoint point) {
    SendMouse(widget, QEvent::MouseButtonRelease, point);
}
void ClickAt(QWidget* widget, QPoint point) {
    Press(widget, point);
    Release(widget, point);
}
// Ids come in GetKeys order, which is the order of the coordinates file.
std::vector<int> CheckedIds(const CoordButtonImage& picture) {
    std::vector<int> ids;
    for (const auto& key : picture.GetKeys()) {
        if (key.checked) {
            ids.push_back(key.id);
        }
    }
    return ids;
}

// kCentreA lies in key 4 and kCentreB in key 5; kOverlapCD lies in both key 6 and key 7.
const QPoint kCentreA(30, 25);
const QPoint kCentreB(80, 25);
const QPoint kOverlapCD(140, 25);

}  // namespace

class CoordButtonImageTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        session_ = std::make_unique<GallerySession>();
        QVERIFY(session_->IsCreated());
        picture_ = session_->Host().FindChildByName2<CoordButtonImage>(L"img_keyboard");
        QVERIFY(picture_);
        picture_->SetClickListener(&listener_);
        // Assigning a fresh value clears recorded clicks and `handle`, while the address
        // registered just above stays the same.
        listener_ = RecordingListener();
    }
    void cleanup() { session_.reset(); }

    // A missing id or va gives -1, a missing colour gives 0x00FFFFFF, and a rect that isn't four
    // numbers gives all zeros.
    void coordinatesFollowTheFileRules_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("color");
        QTest::addColumn<QRect>("rect");  // left, top, right - left, bottom - top
        QTest::newRow("blanks after the commas")
            << QByteArray("<k id='4' va='7' name='A' color='ff' rect='10, 20, 30, 40'/>") << 4 << 7
            << "A" << 0xFFu << QRect(10, 20, 30, 40);
        QTest::newRow("no colour gives the default")
            << QByteArray("<k id='5' rect='1,2,3,4'/>") << 5 << -1 << "" << 0x00FFFFFFu
            << QRect(1, 2, 3, 4);
        QTest::newRow("colour with blanks and hash")
            << QByteArray("<k color='# FF 00 80'/>") << -1 << -1 << "" << 0xFF0080u << QRect();
        // Like atoi, leading blanks and a sign are read and the rest is ignored, so ' -3x' gives
        // -3 and 'abc' gives 0.
        QTest::newRow("id reads like atoi")
            << QByteArray("<k id=' -3x' va='abc'/>") << -3 << 0 << "" << 0x00FFFFFFu << QRect();
        QTest::newRow("unreadable rect gives zeros")
            << QByteArray("<k id='9' rect='1,2'/>") << 9 << -1 << "" << 0x00FFFFFFu << QRect();
    }
    void coordinatesFollowTheFileRules() {
        QFETCH(QByteArray, key);
        QFETCH(int, id);
        QFETCH(int, page);
        QFETCH(QString, name);
        QFETCH(uint, color);
        QFETCH(QRect, rect);
        pugi::xml_document document;
        QVERIFY(document.load_string(("<positions>" + key + "</positions>").constData()));
        const auto keys = ParseCoordKeys(document, CoordButtonImage::kDefaultColor);
        QCOMPARE(keys.size(), std::size_t{1});
        const CoordKey& parsed = keys[0];
        QCOMPARE(parsed.id, id);
        QCOMPARE(parsed.page, page);
        QCOMPARE(QString::fromStdWString(parsed.name), name);
        QCOMPARE(parsed.color, color);
        // CoordKey::Rect holds left, top, right and bottom, so QRect(10, 20, 30, 40) becomes {10,
        // 20, 40, 60}.
        const CoordKey::Rect expected{rect.x(), rect.y(), rect.x() + rect.width(),
                                      rect.y() + rect.height()};
        QVERIFY(parsed.rect == expected);
        // A newly parsed key starts with no label, unchecked, not hovered and not pressed.
        QVERIFY(parsed.label.empty() && parsed.checked == 0 && !parsed.hovered && !parsed.pressed);
    }

    void damagedCoordinatesGiveNoKeys_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("keys");
        QTest::addColumn<QByteArray>("trace");
        QTest::newRow("not xml") << QByteArray("<positions><key") << 0 << QByteArray("not loaded");
        // The root element must be <positions>; any other gives no keys.
        QTest::newRow("no positions")
            << QByteArray("<keys><key id='1'/></keys>") << 0 << QByteArray("no <positions>");
        // Any child of <positions> is a key whatever its tag, and a bad rect is only traced, so
        // both keys stay.
        QTest::newRow("bad rect, other keys kept")
            << QByteArray("<positions><a rect='x'/><b id='2'/></positions>") << 2
            << QByteArray("is not x,y,width,height");
        QTest::newRow("missing file") << QByteArray() << 0 << QByteArray("not loaded");
    }
    void damagedCoordinatesGiveNoKeys() {
        QFETCH(QByteArray, file);
        QFETCH(int, keys);
        QFETCH(QByteArray, trace);
        const QString path = session_->Folder().ProgramDir() + "/coords.xml";
        // An empty file in the data stands for a missing one, so nothing is written in that case.
        if (!file.isEmpty()) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        TraceCapture traces;
        CoordButtonImage picture;
        // The attribute path is resolved against the program folder, where the file was just
        // written.
        QVERIFY(picture.SetAttribute(L"crdxml", L"\\coords.xml"));
        picture.OnCreate();
        QCOMPARE(static_cast<int>(picture.GetKeys().size()), keys);
        QVERIFY(traces.Contains(trace.toStdString()));
    }

    void keysComeFromTheLayoutsCoordinates() {
        QCOMPARE(picture_->GetKeys().size(), std::size_t{5});
        CoordKey entry;
        // GetKeyEntry returns 1 when the id exists and 0 when it doesn't, and accepts a null entry
        // pointer.
        QCOMPARE(picture_->GetKeyEntry(44, &entry), 1);
        QCOMPARE(entry.name, std::wstring(L"Space"));
        QCOMPARE(entry.page, 7);
        QCOMPARE(entry.color, 0x808080u);
        QCOMPARE(picture_->GetKeyEntry(4, nullptr), 1);
        QCOMPARE(picture_->GetKeyEntry(99, &entry), 0);
        QVERIFY(picture_->IsClass(L"cbimg") && picture_->IsClass(L"window"));
        QCOMPARE(picture_->GetObjectClass(), std::wstring(L"cbimg"));
    }

    void rightAndBottomEdgesAreOutside_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("key");
        QTest::newRow("top left corner") << QPoint(10, 10) << 4;
        QTest::newRow("last pixel inside") << QPoint(49, 39) << 4;
        QTest::newRow("right edge") << QPoint(50, 20) << -1;
        QTest::newRow("bottom edge") << QPoint(20, 40) << -1;
        QTest::newRow("overlap: the first key wins") << kOverlapCD << 6;
        QTest::newRow("only the second key") << QPoint(160, 45) << 7;
    }
    // Key 4 spans 10 to 50 across and 10 to 40 down, with right and bottom excluded, so (49, 39)
    // hits it but (50, 20) does not.
    void rightAndBottomEdgesAreOutside() {
        QFETCH(QPoint, point);
        QFETCH(int, key);
        ClickAt(picture_, point);
        if (key < 0) {
            // A miss reports neither a press nor a release.
            QVERIFY(listener_.clicks.empty());
            return;
        }
        QCOMPARE(listener_.clicks.size(), std::size_t{2});
        QCOMPARE(listener_.clicks[0].id, key);
        QCOMPARE(listener_.clicks[0].transition, 0);
        QCOMPARE(listener_.clicks[0].flags, ICoordButtonClickListener::kMouseLeft);
        QCOMPARE(listener_.clicks[0].x, point.x());
        QCOMPARE(listener_.clicks[0].y, point.y());
        // The press is reported as 0, with the left button flag and the point; the release is
        // reported as 1.
        QCOMPARE(listener_.clicks[1].transition, 1);
    }

    void singleSelectionKeepsOneMark() {
        ClickAt(picture_, kCentreA);
        // In the default mode a second click on the same key does not clear its mark.
        ClickAt(picture_, kCentreA);
        QCOMPARE(CheckedIds(*picture_), std::vector<int>{4});
        ClickAt(picture_, kCentreB);
        QCOMPARE(CheckedIds(*picture_), std::vector<int>{5});
    }

    void multipleSelectionToggles() {
        // 0x2 makes each click toggle its key's mark.
        picture_->SetAttribute(L"type", L"0x2");
        ClickAt(picture_, kCentreA);
        ClickAt(picture_, kCentreB);
        QCOMPARE(CheckedIds(*picture_), (std::vector<int>{4, 5}));
        ClickAt(picture_, kCentreA);
        QCOMPARE(CheckedIds(*picture_), std::vector<int>{5});
    }

    void noSelectionOrAHandledPressChangesNoMark() {
        picture_->SetAttribute(L"type", L"0");
        ClickAt(picture_, kCentreA);
        QVERIFY(CheckedIds(*picture_).empty());
        // Type 1 turns selection back on, so the empty result below comes only from the press
        // being handled.
        picture_->SetAttribute(L"type", L"1");
        listener_.handle = true;
        ClickAt(picture_, kCentreA);
        QVERIFY(CheckedIds(*picture_).empty());
    }

    void aReleaseElsewhereEndsThePress() {
        Press(picture_, kCentreA);
        // The release away from every key ends the press, so the later release over A reports
        // nothing and A is left unpressed.
        Release(picture_, QPoint(200, 90));
        Release(picture_, kCentreA);
        QCOMPARE(listener_.clicks.size(), std::size_t{1});
        QCOMPARE(listener_.clicks[0].transition, 0);
        CoordKey entry;
        picture_->GetKeyEntry(4, &entry);
        QVERIFY(!entry.pressed);
    }

    // With the focus the first key is current; arrows move by order (Left, Right) and by row
    // (Up, Down, to the nearest key in x); Enter and Space press and release the current key.
    void theKeyboardMovesAmongKeysAndClicksThem() {
        // Keyboard focus needs a shown and active window.
        QVERIFY(session_->Show());
        session_->Host().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&session_->Host()));
        picture_->setFocus(Qt::TabFocusReason);
        QVERIFY(picture_->hasFocus());
        // Starting at key 4, Right goes to 5, Down to 44 on the next row, Up back to 5 and Left to
        // 4; Return, Space and Enter each click the current key.
        QTest::keyClick(picture_, Qt::Key_Right);
        QTest::keyClick(picture_, Qt::Key_Down);
        QTest::keyClick(picture_, Qt::Key_Return);
        QTest::keyClick(picture_, Qt::Key_Up);
        QTest::keyClick(picture_, Qt::Key_Space);
        QTest::keyClick(picture_, Qt::Key_Left);
        QTest::keyClick(picture_, Qt::Key_Enter);
        std::vector<std::pair<int, int>> reported;
        for (const Click& click : listener_.clicks) {
            reported.emplace_back(click.id, click.transition);
        }
        QCOMPARE(reported, (std::vector<std::pair<int, int>>{
                               {44, 0}, {44, 1}, {5, 0}, {5, 1}, {4, 0}, {4, 1}}));
        // The description names the current key, A after the last Left.
        QCOMPARE(picture_->accessibleDescription(), QString("A"));
    }

    void tooltipShowsTheLabelElseTheName() {
        SendMouse(picture_, QEvent::MouseMove, kCentreA);
        QCOMPARE(picture_->toolTip(), QString("A"));
        // A label replaces the name in the tooltip.
        picture_->SetKeyLabel(4, L"A : Group 1");
        SendMouse(picture_, QEvent::MouseMove, kCentreA + QPoint(1, 0));
        QCOMPARE(picture_->toolTip(), QString("A : Group 1"));
        SendMouse(picture_, QEvent::MouseMove, kOverlapCD);
        // At the overlap, the first key, 6, is hovered, and its name is D.
        QCOMPARE(picture_->toolTip(), QString("D"));
        CoordKey c;
        picture_->GetKeyEntry(6, &c);
        QVERIFY(c.hovered);
        SendMouse(picture_, QEvent::MouseMove, QPoint(200, 90));
        QCOMPARE(picture_->toolTip(), QString());
        SendMouse(picture_, QEvent::MouseMove, kCentreB);
        // Leaving the picture clears both the tooltip and the hover on key 5.
        SendLeave(picture_);
        QCOMPARE(picture_->toolTip(), QString());
        picture_->GetKeyEntry(5, &c);
        QVERIFY(!c.hovered);
    }

    void marksAndLabelsForOneKeyOrAll() {
        picture_->SetKeyMarker(7, 1);
        QCOMPARE(CheckedIds(*picture_), std::vector<int>{7});
        // kAllKeys applies the mark, or the label below, to each of the five keys.
        picture_->SetKeyMarker(CoordButtonImage::kAllKeys, 1);
        QCOMPARE(CheckedIds(*picture_).size(), std::size_t{5});
        picture_->SetKeyMarker(CoordButtonImage::kAllKeys, 0);
        QVERIFY(CheckedIds(*picture_).empty());
        picture_->SetKeyLabel(CoordButtonImage::kAllKeys, L"x");
        for (const auto& key : picture_->GetKeys()) {
            QCOMPARE(key.label, std::wstring(L"x"));
        }
    }

    void paintsFillsThenKeyboardThenHighlights() {
        const auto pixel = [this](QPoint point) { return picture_->grab().toImage().pixel(point); };
        // Key fills are painted under the keyboard image, so where the image is opaque the body
        // shows instead of A's red fill.
        const QPoint border(11, 11);  // inside key A, where the keyboard image is opaque
        QCOMPARE(pixel(kCentreA), qRgb(255, 0, 0));
        QCOMPARE(pixel(kCentreB), qRgb(255, 255, 255));
        QCOMPARE(pixel(border), QRgb(gallery::kKeyboardBody));
        QCOMPARE(pixel(QPoint(200, 90)), QRgb(gallery::kKeyboardBody));
        SendMouse(picture_, QEvent::MouseMove, kCentreA);
        // Highlights are painted over the keyboard, so the hover colour covers the border too.
        QCOMPARE(pixel(kCentreA), QRgb(gallery::kHoverColor));
        QCOMPARE(pixel(border), QRgb(gallery::kHoverColor));
        QCOMPARE(pixel(kCentreB), qRgb(255, 255, 255));
        picture_->SetKeyMarker(4, 1);
        // The checked picture is painted over the hover one, though the key stays hovered.
        QCOMPARE(pixel(kCentreA), QRgb(gallery::kCheckedColor));
        CoordKey entry;
        picture_->GetKeyEntry(4, &entry);
        QVERIFY(entry.hovered);
    }

    void highlightPicturesAreDecodedWhenAKeyFirstShowsOne() {
        // Paints once with nothing hovered or checked, so neither highlight picture has been
        // decoded yet.
        picture_->grab();
        // Gone after a paint without hovered or checked keys: nothing had decoded them yet.
        for (const wchar_t* reference : {L"main:kb_hover_png", L"main:kb_checked_png"}) {
            // Deleting the files now leaves nothing to decode when the highlights are first
            // needed.
            QVERIFY(QFile::remove(kit::ToQString(session_->App().Resources().FilePath(reference))));
        }
        TraceCapture traces;
        SendMouse(picture_, QEvent::MouseMove, kCentreA);
        picture_->SetKeyMarker(5, 1);
        const QImage shown = picture_->grab().toImage();
        // With both pictures missing, the hovered key A and the checked key B show only their
        // fills.
        QCOMPARE(shown.pixel(kCentreA), qRgb(255, 0, 0));
        QCOMPARE(shown.pixel(kCentreB), qRgb(255, 255, 255));
        // Each missing picture is traced by its reference when it is first needed.
        QVERIFY(traces.Contains("no image 'main:kb_hover_png'"));
        QVERIFY(traces.Contains("no image 'main:kb_checked_png'"));
    }

private:
    std::unique_ptr<GallerySession> session_;
    CoordButtonImage* picture_ = nullptr;
    RecordingListener listener_;
};

static RegisterTest<CoordButtonImageTest> registration;
#include "CoordButtonImageTest.moc"
