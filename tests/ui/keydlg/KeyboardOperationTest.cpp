// The key function dialog worked from the keyboard alone, on the shipped layout: Tab visits
// every control in order, Space and Enter press buttons, the arrow keys move through pages,
// lists and radio buttons, Escape cancels; every control tells screen readers its name.
#include <QApplication>
#include <QTest>

#include "KeyDlgHarness.h"
#include "TestMain.h"
#include "ui/controls/SCheckBoxEx.h"
#include "ui/controls/STabCtrl2.h"
#include "ui/kit/SCheckBox.h"
#include "ui/kit/SListView.h"
#include "ui/kit/SMCListView.h"

// Each test gets a new harness with two extra groups, the second holding one step, and an active
// dialog for key A.
class KeyboardOperationTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        harness_ = std::make_unique<KeyDlgHarness>();
        harness_->library.AddGroup();
        harness_->library.AddGroup();
        harness_->library.GetGroup(1)->AppendStep({0x70004, 1, 0, L"A"});
        OpenDialog& dialog = harness_->Open();
        dialog.activateWindow();
        // Key clicks go to the focus widget, so the window must be active before a test begins.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }
    void cleanup() { harness_.reset(); }

    void tabVisitsEveryControlOfThePageInOrder() {
        QCOMPARE(Focused(), std::wstring(L"tab_macro_mode_selection"));
        std::vector<std::wstring> visited;
        std::vector<QWidget*> unnamed;
        // Presses Tab until focus comes back to the first control visited, at most 60 times, so a
        // focus trap cannot loop forever.
        for (int i = 0; i < 60 && (visited.empty() || Focused() != visited.front()); ++i) {
            visited.push_back(Focused());
            if (QApplication::focusWidget()->accessibleName().isEmpty()) {
                unnamed.push_back(QApplication::focusWidget());
            }
            Press(Qt::Key_Tab);
        }
        QVERIFY2(unnamed.empty(), "a control without a name for screen readers");
        const std::vector<std::wstring> order = {L"tab_macro_mode_selection",
                                                 L"macro_group",
                                                 L"groupAdd",
                                                 L"groupDel",
                                                 L"key_info",
                                                 L"item_up",
                                                 L"chk_macro_record",
                                                 L"chk_macro_realy_delay",
                                                 L"edit_macro_repeat_times",
                                                 L"macro_play_mode",
                                                 L"btnDelete",
                                                 L"btnCancel",
                                                 L"btnOK"};
        // Each name is searched from where the last one was found, so other controls may sit
        // between them, but a missing or out-of-order name fails.
        auto at = visited.begin();
        for (const std::wstring& name : order) {
            at = std::find(at, visited.end(), name);
            QVERIFY2(at != visited.end(), qPrintable(QString::fromStdWString(name)));
        }
    }

    void arrowsChooseThePageAndTheGroup() {
        // Right on the page tabs moves from page 0 to page 1, and the library's type follows.
        Press(Qt::Key_Right);
        QCOMPARE(harness_->library.type, 1);
        Press(Qt::Key_Left);
        QCOMPARE(harness_->library.type, 0);
        FocusOn(L"macro_group");
        // Down moves the group selection from row 0 to row 1.
        Press(Qt::Key_Down);
        QCOMPARE(harness_->Find<kit::SListView>(L"macro_group")->GetSel(), 1);
        QCOMPARE(harness_->library.group, 1);
        // The steps of the chosen group are shown, as after a click on its row.
        QCOMPARE(harness_->Find<kit::SMCListView>(L"key_info")->GetAdapter()->GetCount(), 1);
    }

    void spaceEnterAndArrowsWorkTheButtons() {
        FocusOn(L"groupAdd");
        // init added two groups, so Return on groupAdd makes a third.
        Press(Qt::Key_Return);
        QCOMPARE(harness_->library.GroupCount(), 3);
        FocusOn(L"chk_macro_record");
        Press(Qt::Key_Space);
        QVERIFY(harness_->Find<SCheckBoxEx>(L"chk_macro_record")->isChecked());
        FocusOn(L"chk_macro_realy_delay");
        // Right moves between the radio buttons and picks the fixed delay, which sets mode to 1.
        Press(Qt::Key_Right);
        QVERIFY(harness_->Find<kit::SRadioBox>(L"chk_macro_fixed_delay")->isChecked());
        QCOMPARE(harness_->library.mode, 1);
    }

    void escapeCancels() {
        Press(Qt::Key_Escape);
        // Without a modal loop, the end of the dialog is read from IsEnded and GetResult.
        QVERIFY(harness_->Dialog().IsEnded());
        QCOMPARE(harness_->Dialog().GetResult(), MacroRecordDlg::kResultCancel);
    }

private:
    static void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    // The control that holds the focus, itself or with a part of it (a tab control's items).
    static std::wstring Focused() {
        // Walks up from the focus widget to the first widget owned by a control, so the inner tab
        // bar of a tab control reports that control's name.
        for (QWidget* widget = QApplication::focusWidget(); widget;
             widget = widget->parentWidget()) {
            if (kit::Control* control = kit::Control::From(widget)) {
                return control->GetName();
            }
        }
        return L"<none>";
    }
    // Tabs to the named control, as a keyboard user gets there.
    void FocusOn(const wchar_t* name) {
        // Stops after 60 presses at most, and the comparison after the loop fails when the control
        // was never reached.
        for (int i = 0; i < 60 && Focused() != name; ++i) {
            Press(Qt::Key_Tab);
        }
        QCOMPARE(Focused(), std::wstring(name));
    }

    std::unique_ptr<KeyDlgHarness> harness_;
};

static RegisterTest<KeyboardOperationTest> registered;
#include "KeyboardOperationTest.moc"
