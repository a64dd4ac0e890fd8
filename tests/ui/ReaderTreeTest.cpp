// What screen readers are told, as Qt's accessibility hands it to them: the roles of the kit's
// windows and texts, controls named by the label before them (and following it), captions
// without a letter giving way to the tip (a button takes no label), and the keys of the keyboard
// picture with the focus moving among them. The AT-SPI side is tested by
// tests/blackbox/a11y_test.sh.
#include <QAccessible>
#include <QTest>

#include "KitFixture.h"
#include "TestMain.h"
#include "ui/controls/CoordButtonImage.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SHostDialog.h"
#include "ui/kit/SHostWnd.h"

namespace {

// Labels name the control placed after them, whether a text or a window. The text before "menu"
// must not become the button's name. The image button has no caption, and curSel="1" picks
// "Breathing".
constexpr char kLayout[] = R"(<host size="420,320" title="Readers">
  <text name="effect_label" pos="0,0,100,20">Lighting effect</text>
  <combobox name="effect" tip="Effect" pos="0,24,150,26" curSel="1">
    <item text="Static" data="0"/>
    <item text="Breathing" data="1"/>
  </combobox>
  <window name="level_label" pos="0,60,100,20">Speed</window>
  <sliderbar name="level" tip="Brightness" pos="0,84,150,26" min="0" max="7"/>
  <text pos="0,120,100,20">Not the button's label</text>
  <button name="menu" tip="Profile menu" pos="0,150,30,30">…</button>
  <button name="ok" tip="Saves" pos="40,150,60,30">OK</button>
  <imgbtn name="close" tip="Close" pos="110,150,30,30"/>
  <cbimg name="keys" pos="0,190,200,100" crdxml="keyboard_coords" type="0"/>
</host>)";

// Qt's accessible interface for an object, as a screen reader would reach it.
QAccessibleInterface* Reader(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

}  // namespace

class ReaderTreeTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Each test function builds a fresh host from kLayout, and cleanup drops it, so a label
        // renamed in one test never leaks into the next.
        session_ = std::make_unique<GallerySession>(L"LAYOUT:extra", kLayout);
        QVERIFY(session_->IsCreated());
        host_ = &session_->Host();
    }
    void cleanup() { session_.reset(); }

    // Columns: the control's name in the layout, the accessible Name expected, and the accessible
    // Description expected.
    void controlsAreNamedAsTheyRead_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reads");
        QTest::addColumn<QString>("description");
        QTest::newRow("drop-down list: its label") << "effect"
                                                   << "Lighting effect"
                                                   << "Effect";
        QTest::newRow("slider: its label") << "level"
                                           << "Speed"
                                           << "Brightness";
        // Qt gives the tip as the description where there is no other.
        QTest::newRow("\"…\": its tip") << "menu"
                                        << "Profile menu"
                                        << "Profile menu";
        // A button with a caption reads the caption as its name; the tip becomes the description.
        QTest::newRow("caption, tip after") << "ok"
                                            << "OK"
                                            << "Saves";
        // Without a caption, the tip serves as both name and description.
        QTest::newRow("picture button: its tip") << "close"
                                                 << "Close"
                                                 << "Close";
    }
    void controlsAreNamedAsTheyRead() {
        QFETCH(QString, name);
        QFETCH(QString, reads);
        QFETCH(QString, description);
        kit::Control* control = host_->FindChildByName(name.toStdWString());
        QVERIFY(control);
        QAccessibleInterface* reader = Reader(&control->Widget());
        QCOMPARE(reader->text(QAccessible::Name), reads);
        QCOMPARE(reader->text(QAccessible::Description), description);
    }

    // The value is the text of the chosen item, curSel 1, not its data. The list is its only
    // child, and indexOfChild maps that child back to 0.
    void aDropDownListTellsItsChoiceAsItsValue() {
        QAccessibleInterface* reader = Reader(&host_->FindChildByName(L"effect")->Widget());
        QCOMPARE(reader->role(), QAccessible::ComboBox);
        QCOMPARE(reader->text(QAccessible::Value), QString("Breathing"));
        QCOMPARE(reader->childCount(), 1);
        QCOMPARE(reader->indexOfChild(reader->child(0)), 0);
    }

    // Renaming the label after the host was built must reach the slider's name, so the name has to
    // be looked up when asked, not kept from creation.
    void aNameFollowsItsLabel() {
        host_->FindChildByName(L"level_label")->SetWindowText(L"Brightness");
        QCOMPARE(Reader(&host_->FindChildByName(L"level")->Widget())->text(QAccessible::Name),
                 QString("Brightness"));
    }

    // A host window built from a layout reads as a Window; the same layout built as an SHostDialog
    // reads as a Dialog.
    void windowsAndTextsHaveTheirRoles() {
        QCOMPARE(Reader(host_)->role(), QAccessible::Window);
        QCOMPARE(Reader(&host_->FindChildByName(L"effect_label")->Widget())->role(),
                 QAccessible::StaticText);
        kit::SHostDialog dialog(L"LAYOUT:extra");
        QVERIFY(dialog.Create());
        QCOMPARE(Reader(&dialog)->role(), QAccessible::Dialog);
    }

    // There is one accessible child per key. A label set on a key becomes that child's name, while
    // an unlabelled key keeps its plain name, "A". Hit testing goes through childAt.
    void keysAreButtonsNamedByTheirFunction() {
        auto* picture = host_->FindChildByName2<CoordButtonImage>(L"keys");
        QAccessibleInterface* reader = Reader(picture);
        QCOMPARE(reader->childCount(), static_cast<int>(picture->GetKeys().size()));
        QVERIFY(reader->childCount() > 1);
        // Keys are addressed by their id, taken here from the second entry of GetKeys, while
        // children are addressed by their index.
        picture->SetKeyLabel(picture->GetKeys()[1].id, L"B : Group 0");
        QAccessibleInterface* first = reader->child(0);
        QCOMPARE(first->role(), QAccessible::Button);
        QCOMPARE(first->text(QAccessible::Name), QString("A"));
        QCOMPARE(reader->child(1)->text(QAccessible::Name), QString("B : Group 0"));
        QCOMPARE(first->parent(), reader);
        QCOMPARE(reader->indexOfChild(reader->child(1)), 1);
        // childAt takes screen coordinates, so the centre of key 1 is mapped out of the picture's
        // coordinates first.
        const QRect area = picture->KeyRect(1);
        const QPoint centre = picture->mapToGlobal(area.center());
        QCOMPARE(reader->childAt(centre.x(), centre.y()), reader->child(1));
    }

    // The focus event on the key is what the AT-SPI test hears.
    void theFocusMovesFromKeyToKey() {
        auto* picture = host_->FindChildByName2<CoordButtonImage>(L"keys");
        // Key presses reach only a focused widget in an active window, so the host is shown and
        // activated before the focus is set.
        QVERIFY(session_->Show());
        host_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host_));
        picture->setFocus(Qt::TabFocusReason);
        // One Right press from the starting key is expected to land on key 1.
        QTest::keyClick(picture, Qt::Key_Right);
        QAccessibleInterface* reader = Reader(picture);
        QCOMPARE(reader->focusChild(), reader->child(1));
        QVERIFY(reader->child(1)->state().focused);
        QVERIFY(!reader->child(0)->state().focused);
    }

private:
    // Owns the host; host_ only borrows it and is valid between init and cleanup.
    std::unique_ptr<GallerySession> session_;
    kit::SHostWnd* host_ = nullptr;
};

static RegisterTest<ReaderTreeTest> registration;
#include "ReaderTreeTest.moc"
