// The key function dialog's initialisation, its event map, settings and results.
#include <QFile>
#include <QImage>
#include <QTest>

#include "KeyDlgHarness.h"
#include "TestMain.h"
#include "ui/controls/SCheckBoxEx.h"
#include "ui/controls/STabCtrl2.h"
#include "ui/keydlg/FunctionChoice.h"
#include "ui/kit/SCheckBox.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SEdit.h"
#include "ui/kit/SHeaderCtrl.h"
#include "ui/kit/SMCListView.h"

namespace {

// Short name for the dialog's resume request, counted through `RequestCount`. Opening on the first
// page sends none; opening on the single key page sends at least one.
constexpr uint32_t kResume = MacroRecordDlg::kResumeRequest;

// The pixels of a header section's picture that stand out from its background (taken near
// its left edge, row by row, for a shaded one), its edges left out: the ink of its title and
// of a sort indicator.
int Ink(const QImage& section) {
    int ink = 0;
    for (int y = 0; y < section.height(); ++y) {
        // The background is sampled at column 2 of each row, just inside the left edge, so a shade
        // that changes from row to row is followed.
        const int background = qGray(section.pixel(2, y));
        for (int x = 2; x < section.width() - 2; ++x) {
            // A pixel counts as ink when its grey level differs from its row's background by more
            // than 40. With a background of 200, a pixel at 150 counts (50) and one at 170 does
            // not (30). Columns 0, 1 and the last two are skipped.
            ink += std::abs(qGray(section.pixel(x, y)) - background) > 40 ? 1 : 0;
        }
    }
    return ink;
}

}  // namespace

// Every test starts with a fresh harness and an empty library. Tests set the stored choices on
// `harness_->library` before `Open` builds the dialog from them.
class MacroRecordDlgTest : public QObject {
    Q_OBJECT

private slots:
    void init() { harness_ = std::make_unique<KeyDlgHarness>(); }
    void cleanup() { harness_.reset(); }

    void answersItsClassName() {
        MacroRecordDlg& dialog = harness_->Open();
        QCOMPARE(dialog.GetObjectClass(), std::wstring(L"macro::Grouplg"));
    }

    // Stored choices that point nowhere fall back and are saved: group 1 of a one-group library
    // becomes 0, and mode 7 becomes 0. The other choices show as stored. The recorded keys show as
    // "A,Space", not in the order they were given. No resume request is sent, because the first
    // page is open.
    void opensWithTheStoredChoices() {
        MacroLibrary& library = harness_->library;
        library.AddGroup();
        library.group = 1;  // one past the last group
        // Mode 7 lies outside the three delay modes (0, 1 and 2) used in the other tests.
        library.mode = 7;
        library.delay = 25;
        library.repeat = 3;
        library.play = 2;
        library.media = 1;
        library.function = 1;
        library.skcode = 0x70005;
        harness_->keys = {{44, L"Space"}, {4, L"A"}};
        // The file is removed so that `SavedLibrary` afterwards shows only the save made while
        // opening.
        QFile::remove(harness_->folder.ProgramDir() + "/macro.xml");
        harness_->Open();
        QCOMPARE(library.group, 0);
        QCOMPARE(harness_->Find<kit::SListView>(L"macro_group")->GetSel(), 0);
        QCOMPARE(library.mode, 0);
        QVERIFY(harness_->SavedLibrary().find("mode=\"0\"") != std::string::npos);
        QVERIFY(harness_->Find<kit::SRadioBox>(L"chk_macro_realy_delay")->isChecked());
        QCOMPARE(Text(L"text_recording_keys"), std::wstring(L"A,Space"));
        QCOMPARE(Text(L"edit_single_key"), std::wstring(L"B"));
        QCOMPARE(Text(L"edit_macro_delay_time"), std::wstring(L"25"));
        QCOMPARE(Text(L"edit_macro_repeat_times"), std::wstring(L"3"));
        QVERIFY(!harness_->Find<kit::SEdit>(L"edit_macro_delay_time")->isEnabled());
        auto* media = harness_->Find<kit::SComboBox>(L"cmb_media_keys");
        QCOMPARE(media->GetCount(), 2);
        QCOMPARE(media->GetItemText(0), std::wstring(L"Volume up"));
        QCOMPARE(media->GetCurSel(), 1);
        QCOMPARE(harness_->Find<kit::SComboBox>(L"cmb_function_keys")->GetCurSel(), 1);
        QCOMPARE(harness_->Find<kit::SComboBox>(L"macro_play_mode")->GetCurSel(), 2);
        // Play item 2 gives a play value of 4. Items 3 and 4 give 5 and 6 in the other tests, two
        // above the item in each case shown.
        QCOMPARE(library.playValue, 4);
        QVERIFY(!harness_->Find<SCheckBoxEx>(L"chk_macro_record")->isChecked());
        QCOMPARE(harness_->RequestCount(kResume), std::size_t{0});
    }

    // On an empty library a stored group of 3 becomes 0, no group row is selected (-1), and the
    // step list is empty.
    void opensWithoutGroupsOnAnEmptyList() {
        harness_->library.group = 3;
        harness_->Open();
        QCOMPARE(harness_->library.group, 0);
        QCOMPARE(harness_->Find<kit::SListView>(L"macro_group")->GetSel(), -1);
        QCOMPARE(harness_->Find<kit::SMCListView>(L"key_info")->GetAdapter()->GetCount(), 0);
    }

    // Recorded mode (0) shows the stored delay, disabled; fixed mode (1) shows it enabled;
    // no-delay mode (2) shows "0", disabled. In every mode the stored 25 itself is unchanged.
    void delayModeOfTheStoredChoice_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("recorded") << 0 << "25" << false;
        QTest::newRow("fixed") << 1 << "25" << true;
        QTest::newRow("none") << 2 << "0" << false;
    }
    void delayModeOfTheStoredChoice() {
        QFETCH(int, mode);
        QFETCH(QString, shown);
        QFETCH(bool, enabled);
        harness_->library.mode = mode;
        harness_->library.delay = 25;
        harness_->Open();
        auto* edit = harness_->Find<kit::SEdit>(L"edit_macro_delay_time");
        QCOMPARE(QString::fromStdWString(edit->GetWindowText()), shown);
        QCOMPARE(edit->isEnabled(), enabled);
        QCOMPARE(harness_->library.delay, 25);
    }

    // Stored type 1 opens on page 1 and starts key capture. A later press of code 0x70004 then
    // fills the single key edit with "A".
    void openingOnTheSingleKeyPageStartsKeyCapture() {
        harness_->library.type = 1;
        harness_->Open();
        QCOMPARE(harness_->Find<STabCtrl2>(L"tab_macro_mode_selection")->GetCurSel(), 1);
        QVERIFY(harness_->RequestCount(kResume) >= 1);
        QVERIFY(harness_->Key(0x70004, true));
        QCOMPARE(Text(L"edit_single_key"), std::wstring(L"A"));
    }

    // Type 9 names no page: the first page stays open, and the stored type is not overwritten.
    void aStoredTypeThatNamesNoPageLeavesItAlone() {
        harness_->library.type = 9;
        harness_->Open();
        QCOMPARE(harness_->Find<STabCtrl2>(L"tab_macro_mode_selection")->GetCurSel(), 0);
        QCOMPARE(harness_->library.type, 9);
    }

    // Each end button and its result. The value for delete is compared as it stands.
    void results_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "btnOK" << 1;
        QTest::newRow("cancel") << "btnCancel" << 2;
        QTest::newRow("delete") << "btnDelete" << 65596;
    }
    void results() {
        QFETCH(QString, button);
        QFETCH(int, result);
        // One group with a step selected on the first page lets OK pass the choice check, so all
        // three buttons end the dialog.
        harness_->library.AddGroup();
        harness_->library.GetGroup(0)->AppendStep({0x70004, 1, 0, L"A"});
        MacroRecordDlg& dialog = harness_->Open();
        harness_->Command(button.toStdWString().c_str());
        QVERIFY(dialog.IsEnded());
        QCOMPARE(dialog.GetResult(), result);
        harness_->Command(L"btnCancel");  // the first end request fixes the result
        QCOMPARE(dialog.GetResult(), result);
    }

    // On page 3, OK leaves `library.group` at 0 although row 1 is selected. On page 0 it stores
    // the selected row, 1. Group 1 has a step, so OK on page 0 passes the check. The second `Open`
    // reopens in the same harness.
    void okTakesTheSelectedGroupExceptOnTheFunctionKeyPage() {
        harness_->library.AddGroup();
        harness_->library.AddGroup();
        harness_->library.GetGroup(1)->AppendStep({0x70004, 1, 0, L"A"});
        harness_->Open();
        harness_->Find<kit::SListView>(L"macro_group")->SetSel(1);
        harness_->Find<STabCtrl2>(L"tab_macro_mode_selection")->SetCurSel(3);
        harness_->Command(L"btnOK");
        QCOMPARE(harness_->library.group, 0);
        harness_->Open();
        harness_->Find<kit::SListView>(L"macro_group")->SetSel(1);
        harness_->Find<STabCtrl2>(L"tab_macro_mode_selection")->SetCurSel(0);
        harness_->Command(L"btnOK");
        QCOMPARE(harness_->library.group, 1);
    }

    // Each choice that would leave the key doing nothing: OK says why and the dialog stays.
    void okThatWouldAssignNothingSaysWhy_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("groups");  // groups in the library; the first is selected
        QTest::addColumn<int>("index");   // media key or key combination chosen
        QTest::addColumn<int>("problem");
        // The problem goes into an int column; the test casts it back to `ChoiceProblem` before
        // looking up its text.
        const auto row = [](const char* name, int type, int groups, int index,
                            ChoiceProblem problem) {
            QTest::newRow(name) << type << groups << index << static_cast<int>(problem);
        };
        // `index` is stored as both the media choice and the function choice.
        row("no group", 0, 0, 0, ChoiceProblem::NoGroup);
        row("a group without steps", 0, 1, 0, ChoiceProblem::EmptyGroup);
        row("no single key pressed", 1, 0, 0, ChoiceProblem::NoSingleKey);
        row("no media key", 2, 0, -1, ChoiceProblem::NoMediaKey);
        row("no key combination", 3, 0, 5, ChoiceProblem::NoCombination);
        row("an empty key combination", 3, 0, 1, ChoiceProblem::EmptyCombination);
    }
    // The message shown on OK must equal the text for the expected problem. The non-empty check
    // keeps two empty texts from passing as equal. The dialog stays open, and Cancel then ends it
    // with `kResultCancel`.
    void okThatWouldAssignNothingSaysWhy() {
        QFETCH(int, type);
        QFETCH(int, groups);
        QFETCH(int, index);
        QFETCH(int, problem);
        for (int i = 0; i < groups; ++i) {
            harness_->library.AddGroup();
        }
        harness_->library.type = type;
        harness_->library.media = index;
        harness_->library.function = index;
        MacroRecordDlg& dialog = harness_->Open();
        std::wstring shown;
        // The answer is set up before the command, because the message box comes up during OK.
        AnswerNextMessage(shown);
        harness_->Command(L"btnOK");
        QCOMPARE(shown, std::wstring(ChoiceProblemText(static_cast<ChoiceProblem>(problem))));
        QVERIFY(!shown.empty());
        QVERIFY(!dialog.IsEnded());
        harness_->Command(L"btnCancel");
        QCOMPARE(dialog.GetResult(), MacroRecordDlg::kResultCancel);
    }

    // On an empty library, `groupAdd` selects the new group 0, after which the record check box
    // can be checked.
    void addingToAnEmptyLibrarySelectsTheNewGroup() {
        harness_->Open();
        harness_->Command(L"groupAdd");
        QCOMPARE(harness_->Find<kit::SListView>(L"macro_group")->GetSel(), 0);
        QCOMPARE(harness_->library.group, 0);
        harness_->Find<SCheckBoxEx>(L"chk_macro_record")->click();
        QVERIFY(harness_->Find<SCheckBoxEx>(L"chk_macro_record")->isChecked());
    }

    // The dialog opened on an assigned key shows what the key does, not the last choice.
    void opensOnTheAssignedFunction_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("group");
        QTest::addColumn<uint>("code");
        QTest::addColumn<int>("shownItem");  // group row, play item or combo item; -1 none
        // When the record names a group the library no longer holds, no group row is selected.
        QTest::newRow("macro") << 0 << "Greeting" << 0u << 1;
        QTest::newRow("macro whose group is gone") << 0 << "Gone" << 0u << -1;
        QTest::newRow("single key") << 1 << "Space" << 0x7002Cu << -1;
        QTest::newRow("media key") << 2 << "Mute" << 0xC00E2u << 1;
        QTest::newRow("key combination") << 3 << "Copy" << 0xE0u << 0;
    }
    // Opening on a record must show the record's function, not the library's last choice. OK must
    // then leave a library with no choice problem. A macro that names no existing group stops
    // before OK.
    void opensOnTheAssignedFunction() {
        QFETCH(int, type);
        QFETCH(QString, group);
        QFETCH(uint, code);
        QFETCH(int, shownItem);
        MacroLibrary& library = harness_->library;
        library.AddGroup();
        library.AddGroup();
        *library.GetGroup(1) = {L"Greeting", {{0x7000B, 1, 5, L"H"}, {0x7000B, 0, 0, L"H"}}};
        // The last choice points elsewhere on every page.
        library.type = (type + 1) % 4;
        library.group = 0;
        library.play = 0;
        library.repeat = 1;
        library.skcode = 0x70005;
        library.media = 0;
        library.function = 1;
        // A macro record carries 5 and 7, which the checks below expect as play value 5 (play item
        // 3) and repeat 7. Other types carry 1 and 1.
        KeyRecord record{
            0x70004, type, type == 0 ? 5 : 1, type == 0 ? 7 : 1, L"A", group.toStdWString(), {}};
        // A macro naming Greeting carries that group's steps; every other record carries one step
        // with the row's code.
        record.steps = type == 0 && group == "Greeting" ? library.GetGroup(1)->steps
                                                        : std::vector<MacroStep>{{code, 0, 0, L""}};
        OpenDialog& dialog = harness_->OpenOn(record);
        QCOMPARE(harness_->Find<STabCtrl2>(L"tab_macro_mode_selection")->GetCurSel(), type);
        switch (type) {
            case 0:
                QCOMPARE(harness_->Find<kit::SListView>(L"macro_group")->GetSel(), shownItem);
                QCOMPARE(harness_->Find<kit::SComboBox>(L"macro_play_mode")->GetCurSel(), 3);
                QCOMPARE(library.playValue, 5);
                QCOMPARE(Text(L"edit_macro_repeat_times"), std::wstring(L"7"));
                break;
            case 1:
                QCOMPARE(Text(L"edit_single_key"), std::wstring(L"Space"));
                break;
            default:
                QCOMPARE(
                    harness_
                        ->Find<kit::SComboBox>(type == 2 ? L"cmb_media_keys" : L"cmb_function_keys")
                        ->GetCurSel(),
                    shownItem);
        }
        if (shownItem < 0 && type == 0) {
            return;  // nothing to keep: OK would say so
        }
        harness_->Command(L"btnOK");
        QVERIFY(dialog.IsEnded());
        QCOMPARE(FindChoiceProblem(library, harness_->config), ChoiceProblem::None);
    }

    // Sorting by a column (which never reorders the steps) draws its indicator beside the
    // title, never over it: the title's ink is all there after the click.
    void aClickedColumnHeaderKeepsItsTitle() {
        harness_->Open();
        // The dialog must be on screen before `grab` can render the header's sections.
        QVERIFY(QTest::qWaitForWindowExposed(&harness_->Dialog()));
        kit::SHeaderCtrl* header = harness_->Find<kit::SMCListView>(L"key_info")->GetHeaderCtrl();
        QCOMPARE(header->GetItemCount(), 4);
        for (int column = 0; column < header->GetItemCount(); ++column) {
            const QRect section = header->ItemRect(column);
            // `before > 20` proves that a title is drawn at all. `after >= before` proves that the
            // indicator adds ink and covers none of the title.
            const int before = Ink(header->grab(section).toImage());
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section.center());
            QVERIFY(header->GetSortFlags()[column] != kit::SortFlag::None);
            const int after = Ink(header->grab(section).toImage());
            // The title alone, and the title beside the indicator.
            QVERIFY2(before > 20 && after >= before,
                     qPrintable(QString("column %1: %2 pixels of ink, %3 after the click")
                                    .arg(column)
                                    .arg(before)
                                    .arg(after)));
        }
    }

    // Fixed mode enables the edit with the stored 40. Typed values are limited to 0 to 600000 and
    // rewritten when outside that range. "15ms" stores 15 and keeps its text. No-delay mode shows
    // "0" but keeps and saves 15.
    void delayModeButtons() {
        harness_->library.delay = 40;
        harness_->Open();
        auto* edit = harness_->Find<kit::SEdit>(L"edit_macro_delay_time");
        QTest::mouseClick(harness_->Find<kit::SRadioBox>(L"chk_macro_fixed_delay"), Qt::LeftButton);
        QCOMPARE(harness_->library.mode, 1);
        QVERIFY(edit->isEnabled());
        QCOMPARE(edit->GetWindowText(), std::wstring(L"40"));
        edit->SetWindowText(L"700000");  // above ten minutes: the limit, shown as kept
        QCOMPARE(harness_->library.delay, 600000);
        QCOMPARE(edit->GetWindowText(), std::wstring(L"600000"));
        edit->SetWindowText(L"-4");
        QCOMPARE(harness_->library.delay, 0);
        QCOMPARE(edit->GetWindowText(), std::wstring(L"0"));
        edit->SetWindowText(L"15ms");
        QCOMPARE(harness_->library.delay, 15);
        QTest::mouseClick(harness_->Find<kit::SRadioBox>(L"chk_macro_no_delay"), Qt::LeftButton);
        QCOMPARE(harness_->library.mode, 2);
        QCOMPARE(edit->GetWindowText(), std::wstring(L"0"));
        QVERIFY(!edit->isEnabled());
        QCOMPARE(harness_->library.delay, 15);
        QVERIFY(harness_->SavedLibrary().find("mode=\"2\" delay=\"15\"") != std::string::npos);
        edit->SetWindowText(L"99");  // typing while the mode is not fixed changes nothing
        QCOMPARE(harness_->library.delay, 15);
        QTest::mouseClick(harness_->Find<kit::SRadioBox>(L"chk_macro_realy_delay"), Qt::LeftButton);
        QCOMPARE(harness_->library.mode, 0);
        QVERIFY(!edit->isEnabled());
    }

    // Rows out of range are limited to 0 to 9999 and the edit rewritten. Text with leading digits
    // keeps what was typed.
    void repeatCountText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number") << "5" << 5 << "5";
        QTest::newRow("digits then letters") << "12ab" << 12 << "12ab";
        QTest::newRow("empty") << "" << 0 << "";
        // Out of the dialog's range (0 to 9999 passes): the nearest limit, shown as kept.
        QTest::newRow("negative") << " -3" << 0 << "0";
        QTest::newRow("no end") << "-1" << 0 << "0";
        QTest::newRow("the most") << "9999" << 9999 << "9999";
        QTest::newRow("above the most") << "10000" << 9999 << "9999";
        QTest::newRow("beyond 32 bits") << "99999999999" << 9999 << "9999";
    }
    // Each row also checks that the stored count was saved, as a `repeat` attribute.
    void repeatCountText() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        harness_->Open();
        auto* edit = harness_->Find<kit::SEdit>(L"edit_macro_repeat_times");
        edit->SetWindowText(typed.toStdWString());
        QCOMPARE(harness_->library.repeat, stored);
        QCOMPARE(QString::fromStdWString(edit->GetWindowText()), shown);
        QVERIFY(harness_->SavedLibrary().find("repeat=\"" + std::to_string(stored) + "\"") !=
                std::string::npos);
    }

    // Play item 4 gives a play value of 6. The media and function choices are stored and saved
    // beside each other.
    void comboChoicesAreStoredAndSaved() {
        harness_->Open();
        harness_->Find<kit::SComboBox>(L"macro_play_mode")->SetCurSel(4);
        QCOMPARE(harness_->library.play, 4);
        QCOMPARE(harness_->library.playValue, 6);
        harness_->Find<kit::SComboBox>(L"cmb_media_keys")->SetCurSel(1);
        harness_->Find<kit::SComboBox>(L"cmb_function_keys")->SetCurSel(1);
        QCOMPARE(harness_->library.media, 1);
        QCOMPARE(harness_->library.function, 1);
        QVERIFY(harness_->SavedLibrary().find("media=\"1\" function=\"1\"") != std::string::npos);
        QVERIFY(harness_->SavedLibrary().find("play=\"4\"") != std::string::npos);
    }

    void pageChangesStoreTheTypeAndSave() {
        harness_->Open();
        harness_->Find<STabCtrl2>(L"tab_macro_mode_selection")->SetCurSel(2);
        QCOMPARE(harness_->library.type, 2);
        QVERIFY(harness_->SavedLibrary().find("type=\"2\"") != std::string::npos);
    }

    // New groups are named by their index, so the third is "Group 2". Deleting the selected group
    // leaves no selection (-1) and an empty step list. A second delete with nothing selected
    // removes nothing, and the save no longer holds "Group 2".
    void groupsAreAddedAndDeleted() {
        harness_->library.group = -1;
        harness_->Open();
        auto* groups = harness_->Find<kit::SListView>(L"macro_group");
        harness_->Command(L"groupAdd");
        QCOMPARE(harness_->library.GroupCount(), 1);
        harness_->Command(L"groupAdd");
        harness_->Command(L"groupAdd");
        QCOMPARE(groups->GetAdapter()->GetCount(), 3);
        QCOMPARE(harness_->library.GetGroup(2)->name, std::wstring(L"Group 2"));
        groups->SetSel(2, true);
        harness_->Command(L"groupDel");
        QCOMPARE(harness_->library.GroupCount(), 2);
        QCOMPARE(harness_->library.group, -1);
        auto* steps = harness_->Find<kit::SMCListView>(L"key_info");
        QCOMPARE(steps->GetAdapter()->GetCount(), 0);
        harness_->Command(L"groupDel");  // nothing selected: nothing removed
        QCOMPARE(harness_->library.GroupCount(), 2);
        QVERIFY(harness_->SavedLibrary().find("Group 2") == std::string::npos);
    }

    // After twenty additions the selection is still on group 0: `item_clear` empties group 0's
    // steps.
    void addingGroupsKeepsTheStepListOnTheSelectedGroup() {
        harness_->library.AddGroup();
        harness_->library.GetGroup(0)->AppendStep({0x70004, 1, 0, L"A"});
        harness_->Open();
        for (int i = 0; i < 20; ++i) {
            harness_->Command(L"groupAdd");
        }
        harness_->Command(L"item_clear");
        QCOMPARE(harness_->library.GetGroup(0)->StepCount(), 0);
    }

    // With no row selected, up and delete do nothing. Up on the first row and down on the last do
    // not move. Down moves "A" and the selection with it. Deleting and moving steps are not saved,
    // while `item_clear` empties the group.
    void stepButtons() {
        harness_->library.AddGroup();
        MacroGroup& group = *harness_->library.GetGroup(0);
        group.steps = {{0x70004, 1, 1, L"A"}, {0x70005, 1, 2, L"B"}, {0x70006, 1, 3, L"C"}};
        harness_->Open();
        const std::string saved = harness_->SavedLibrary();
        auto* steps = harness_->Find<kit::SMCListView>(L"key_info");
        harness_->Command(L"item_up");  // nothing selected
        harness_->Command(L"item_delete");
        QCOMPARE(group.StepCount(), 3);
        steps->SetSel(0);
        harness_->Command(L"item_up");
        QCOMPARE(group.steps[0].name, std::wstring(L"A"));
        harness_->Command(L"item_down");
        QCOMPARE(group.steps[1].name, std::wstring(L"A"));
        QCOMPARE(steps->GetSel(), 1);
        harness_->Command(L"item_down");
        harness_->Command(L"item_down");  // on the last row
        QCOMPARE(group.steps[2].name, std::wstring(L"A"));
        QCOMPARE(steps->GetSel(), 2);
        harness_->Command(L"item_up");
        QCOMPARE(group.steps[1].name, std::wstring(L"A"));
        harness_->Command(L"item_delete");
        QCOMPARE(group.StepCount(), 2);
        QCOMPARE(harness_->SavedLibrary(), saved);  // step edits are not saved
        harness_->Command(L"item_clear");
        QCOMPARE(group.StepCount(), 0);
    }

private:
    // A missing control gives "<missing>", so the comparison fails with a readable value instead
    // of dereferencing null.
    std::wstring Text(const wchar_t* name) {
        kit::Control* control = harness_->Dialog().FindChildByName(name);
        return control ? control->GetWindowText() : L"<missing>";
    }

    std::unique_ptr<KeyDlgHarness> harness_;
};

// The static object registers the class with the test runner at start-up.
static RegisterTest<MacroRecordDlgTest> registered;
#include "MacroRecordDlgTest.moc"
