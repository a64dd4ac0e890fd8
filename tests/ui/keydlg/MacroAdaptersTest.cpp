// The group and step lists of the key function dialog: rows filled from the library, edits in
// the rows changing the model, clicks on rows and on the step list's header.
#include <QFile>
#include <QTest>

#include "KeyDlgHarness.h"
#include "TestMain.h"
#include "ui/controls/SEditEx.h"
#include "ui/keydlg/KeyAndDelayAdapter.h"
#include "ui/kit/SMCListView.h"

namespace {

// Builds a group named `name` with two steps of one code: a press (state 1) with delay 120, then a
// release (state 0) with delay 7. Later tests depend on these numbers: the "letters put the delay
// back" row expects 120, and every delay row checks that the second step's 7 stays.
MacroGroup TwoSteps(const wchar_t* name) {
    return {name, {{0x70004, 1, 120, L"A"}, {0x70004, 0, 7, L"A"}}};
}

}  // namespace

// Each test gets a fresh harness whose library holds "First" with two steps and "Second" with one,
// and the dialog opened on it. `groups_` and `steps_` point into that dialog and are valid only
// until `cleanup` resets the harness.
class MacroAdaptersTest : public QObject {
    Q_OBJECT

private slots:
    // The groups are filled before `Open` so the dialog builds its rows from them. If either list
    // is missing, the `QVERIFY` fails `init`, and the test body never runs on a null list.
    void init() {
        harness_ = std::make_unique<KeyDlgHarness>();
        // `AddGroup` twice makes slots 0 and 1, which the next two lines overwrite through
        // `GetGroup`.
        harness_->library.AddGroup();
        harness_->library.AddGroup();
        *harness_->library.GetGroup(0) = TwoSteps(L"First");
        *harness_->library.GetGroup(1) = {L"Second", {{0x70005, 1, 0, L"B"}}};
        harness_->Open();
        groups_ = harness_->Find<kit::SListView>(L"macro_group");
        steps_ = harness_->Find<kit::SMCListView>(L"key_info");
        QVERIFY(groups_ && steps_);
    }
    // Resetting the harness destroys the dialog and its row windows, so no row pointer taken in
    // one test reaches the next.
    void cleanup() { harness_.reset(); }

    void groupRowsShowTheNamesAndEveryChangingKeystrokeSaves() {
        QCOMPARE(groups_->GetAdapter()->GetCount(), 2);
        auto* name = GroupEdit(1);
        QCOMPARE(name->GetWindowText(), std::wstring(L"Second"));
        // With the saved file removed, an empty `SavedLibrary` proves that no save happened after
        // this point.
        QFile::remove(harness_->folder.ProgramDir() + "/macro.xml");
        name->SetWindowText(L"Second");  // unchanged: nothing written
        QVERIFY(harness_->SavedLibrary().empty());
        // The edit takes focus first, as it would for a typing user, before the keystroke is sent.
        name->setFocus();
        QTest::keyClicks(name, "X");
        QCOMPARE(harness_->library.GetGroup(1)->name, std::wstring(L"SecondX"));
        QVERIFY(harness_->SavedLibrary().find("name=\"SecondX\"") != std::string::npos);
        // An emptied name is still saved, as an empty `name` attribute, rather than being skipped.
        name->SetWindowText(L"");
        QVERIFY(harness_->SavedLibrary().find("<group name=\"\"") != std::string::npos);
    }

    // Group 0 is selected at open. A click on row 1's edit selects row 1, moves `library.group` to
    // 1 and shows Second's single step. The click on row 0's window at a fixed point selects row 0
    // again and shows First's two steps.
    void aClickOnARowsEditSelectsTheRowAndShowsItsSteps() {
        QCOMPARE(groups_->GetSel(), 0);
        QTest::mouseClick(GroupEdit(1), Qt::LeftButton);
        QCOMPARE(groups_->GetSel(), 1);
        QCOMPARE(harness_->library.group, 1);
        QCOMPARE(steps_->GetAdapter()->GetCount(), 1);
        QTest::mouseClick(groups_->GetRowWindow(0), Qt::LeftButton, {}, QPoint(195, 13));
        QCOMPARE(groups_->GetSel(), 0);
        QCOMPARE(steps_->GetAdapter()->GetCount(), 2);
    }

    // The first group is shown at open, so row 0 is its press and row 1 its release. The code
    // 0x70004 is shown as the digits "70004", with no prefix.
    void stepRowsShowCodeNameStateAndDelay() {
        kit::SItemPanel* down = steps_->GetRowWindow(0);
        kit::SItemPanel* up = steps_->GetRowWindow(1);
        QVERIFY(down && up);
        QCOMPARE(down->FindChildByName(L"key_code")->GetWindowText(), std::wstring(L"70004"));
        QCOMPARE(down->FindChildByName(L"key_name")->GetWindowText(), std::wstring(L"A"));
        QCOMPARE(down->FindChildByName(L"key_state")->GetWindowText(), std::wstring(L"key down"));
        QCOMPARE(up->FindChildByName(L"key_state")->GetWindowText(), std::wstring(L"key up"));
        // Only the words are new: a release is kept as state 0, as before.
        QVERIFY(harness_->library.Save());
        QVERIFY(harness_->SavedLibrary().find("state=\"0\"") != std::string::npos);
        QCOMPARE(DelayEdit(0)->GetWindowText(), std::wstring(L"120"));
        // Each delay edit carries its own row index as user data: 0 on the first row, 1 on the
        // second.
        QCOMPARE(DelayEdit(0)->GetUserData(), std::intptr_t{0});
        QCOMPARE(DelayEdit(1)->GetUserData(), std::intptr_t{1});
    }

    // Leading digits are taken and the typed text is left alone ("12ab" stores 12). Text with no
    // leading digit puts the previous delay back, 120 from `TwoSteps`, and rewrites the edit.
    void delayCellEdits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<uint>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number") << "250" << 250u << "250";
        QTest::newRow("digits then letters") << "12ab" << 12u << "12ab";
        // Out of the dialog's range (0 to ten minutes): the nearest limit, shown as kept.
        QTest::newRow("negative") << "-5" << 0u << "0";
        QTest::newRow("ten minutes") << "600000" << 600000u << "600000";
        QTest::newRow("above ten minutes") << "600001" << 600000u << "600000";
        QTest::newRow("49.7 days") << "4294967295" << 600000u << "600000";
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << 600000u << "600000";
        // Empty and blank text both store 0 and keep what was typed.
        QTest::newRow("empty") << "" << 0u << "";
        QTest::newRow("blank") << "  " << 0u << "  ";
        QTest::newRow("letters put the delay back") << "x" << 120u << "120";
    }
    // Only row 0's edit is set. The last check proves that step 1's delay of 7 is untouched.
    void delayCellEdits() {
        QFETCH(QString, typed);
        QFETCH(uint, stored);
        QFETCH(QString, shown);
        SEditEx* delay = DelayEdit(0);
        delay->SetWindowText(typed.toStdWString());
        QCOMPARE(harness_->library.GetGroup(0)->steps[0].delay, stored);
        QCOMPARE(QString::fromStdWString(delay->GetWindowText()), shown);
        QCOMPARE(harness_->library.GetGroup(0)->steps[1].delay, 7u);
    }

    // A first click on a column sets Ascending; later clicks alternate Descending and Ascending. A
    // click on another column clears the others. The steps compare equal to the copy taken before,
    // so the indicator changes and the model does not.
    void aHeaderClickChangesOnlyTheIndication() {
        using kit::SortFlag;
        kit::SHeaderCtrl* header = steps_->GetHeaderCtrl();
        const auto before = harness_->library.GetGroup(0)->steps;
        // Each click lands at the centre of the column's section, in the header's viewport
        // coordinates.
        const auto clickColumn = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              header->ItemRect(column).center());
        };
        clickColumn(1);
        QCOMPARE(header->GetSortFlags(), (std::vector{SortFlag::None, SortFlag::Ascending,
                                                      SortFlag::None, SortFlag::None}));
        clickColumn(1);
        QCOMPARE(header->GetSortFlags()[1], SortFlag::Descending);
        clickColumn(1);
        QCOMPARE(header->GetSortFlags()[1], SortFlag::Ascending);
        clickColumn(3);
        QCOMPARE(header->GetSortFlags(), (std::vector{SortFlag::None, SortFlag::None,
                                                      SortFlag::None, SortFlag::Ascending}));
        QCOMPARE(harness_->library.GetGroup(0)->steps, before);
    }

    // An adapter bound to no group still names its four columns, "col1" to "col4".
    void columnNames() {
        KeyAndDelayAdapter adapter;
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(adapter.GetColumnName(column), L"col" + std::to_wstring(column + 1));
        }
    }

    // With no group bound, adding, moving, removing and clearing all change nothing, and
    // `GetStep(0)` is null. Once bound to a two-step group, a step with code 0 is not added, and
    // moves off either end or at -1 fail. A removal past the end leaves the count at 2.
    void stepOperationsNeedABoundGroupAndNeverAddCodeZero() {
        KeyAndDelayAdapter adapter;
        adapter.AddStep(0x70004, L"A", 1, 0);
        QVERIFY(!adapter.MoveUp(1) && !adapter.MoveDown(0));
        adapter.RemoveStep(0);
        adapter.Clear();
        QCOMPARE(adapter.GetCount(), 0);
        QVERIFY(!adapter.GetStep(0));
        MacroGroup group = TwoSteps(L"G");
        adapter.SetGroup(&group);
        adapter.AddStep(0, L"", 1, 0);
        QCOMPARE(adapter.GetCount(), 2);
        QVERIFY(!adapter.MoveUp(0) && !adapter.MoveDown(1) && !adapter.MoveUp(-1));
        QVERIFY(adapter.MoveDown(0));
        // `MoveDown(0)` swapped the steps, so the release (state 0) now comes first.
        QCOMPARE(group.steps[0].state, 0u);
        adapter.RemoveStep(5);
        QCOMPARE(adapter.GetCount(), 2);
    }

private:
    // Returns null when the row has no window, so callers see a failed comparison rather than a
    // crash.
    kit::SEdit* GroupEdit(int row) {
        kit::SItemPanel* window = groups_->GetRowWindow(row);
        return window ? window->FindChildByName2<kit::SEdit>(L"group_name") : nullptr;
    }
    // Like `GroupEdit`, but for the step list's delay edit, typed as `SEditEx`.
    SEditEx* DelayEdit(int row) {
        kit::SItemPanel* window = steps_->GetRowWindow(row);
        return window ? window->FindChildByName2<SEditEx>(L"key_delay") : nullptr;
    }

    std::unique_ptr<KeyDlgHarness> harness_;
    kit::SListView* groups_ = nullptr;
    kit::SMCListView* steps_ = nullptr;
};

// The static object registers the class with the test runner at start-up.
static RegisterTest<MacroAdaptersTest> registered;
#include "MacroAdaptersTest.moc"
