// The key assignment flow: the dialog's outcome becomes the key's record, mark and label, the
// saved files and the filter driver's list of keys.
#include <QFile>
#include <QTest>
#include <QTimer>

#include <functional>

#include "KeyDlgHarness.h"
#include "RecordingOutput.h"
#include "TestMain.h"
#include "engine/KeyActionEngine.h"
#include "keymap/KeyRecordTable.h"
#include "ui/controls/CoordButtonImage.h"
#include "ui/controls/STabCtrl2.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SEdit.h"
#include "ui/kit/SListView.h"
#include "ui/main/KeyAssignment.h"

namespace {

// The request code whose latest input is read by LastListHolds, and whose count rises by one when
// a key loses its function.
constexpr uint32_t kListRequest = 0x22A000;
// Picture key ids. Key A's record carries the code 70004.
constexpr int kKeyA = 4;
constexpr int kKeyB = 5;

// Every saved XML file begins with this line; once the last record is deleted, record.xml holds
// nothing else.
const char* const kDeclaration = "<?xml version=\"1.0\"?>\n";

}  // namespace

class KeyAssignmentTest : public QObject {
    Q_OBJECT

private slots:
    // Order matters. The picture comes from the main window, the engine reads the records and
    // writes into output_, and the assignment holds all of these. Group 0 is left empty and group
    // 1 gets a press and a release of B, so tests can offer one group without steps and one with.
    void init() {
        harness_ = std::make_unique<KeyDlgHarness>();
        main_ = std::make_unique<kit::SHostWnd>(L"LAYOUT:XML_MAINWND");
        QVERIFY(main_->Create());
        picture_ = main_->FindChildByName2<CoordButtonImage>(L"img_keyboard");
        QVERIFY(picture_);
        records_ = std::make_unique<KeyRecordTable>();
        records_->Load(RecordPath().toStdWString());
        engine_ = std::make_unique<KeyActionEngine>(*records_, output_.device, harness_->channel);
        assignment_ = std::make_unique<KeyAssignment>(
            KeyAssignment::Parts{*picture_, harness_->library, *records_, harness_->config,
                                 harness_->channel, *engine_, harness_->clock});
        harness_->library.AddGroup();
        harness_->library.AddGroup();
        *harness_->library.GetGroup(1) = {L"Group 1",
                                          {{0x70005, 1, 30, L"B"}, {0x70005, 0, 0, L"B"}}};
    }
    // Torn down so that the assignment goes before the engine and the window it refers to, and the
    // harness goes last.
    void cleanup() {
        assignment_.reset();
        engine_.reset();
        main_.reset();
        harness_.reset();
    }

    // Chooses group 1, play mode item 2 and 3 repeats. The record writes codes in hex (70005),
    // while macro.xml writes the same code in decimal (0x70005 = 458757). The record's play is 4,
    // while the library keeps the item index 2.
    void okOnTheMacroPageAssignsTheSelectedGroup() {
        RunOn(kKeyA, L"A", [](MacroRecordDlg& dialog) {
            dialog.FindChildByName2<kit::SListView>(L"macro_group")->SetSel(1);
            dialog.FindChildByName2<kit::SComboBox>(L"macro_play_mode")->SetCurSel(2);  // toggle
            dialog.FindChildByName2<kit::SEdit>(L"edit_macro_repeat_times")->SetWindowText(L"3");
            Click(dialog, L"btnOK");
        });
        QCOMPARE(FileText(RecordPath()),
                 std::string(kDeclaration) +
                     "<record code=\"70004\" play=\"4\" type=\"0\" repeat=\"3\" name=\"A\" "
                     "group=\"Group 1\">\n"
                     "\t<item code=\"70005\" state=\"1\" delay=\"30\" name=\"B\" />\n"
                     "\t<item code=\"70005\" state=\"0\" delay=\"0\" name=\"B\" />\n"
                     "</record>\n");
        QCOMPARE(FileText(LibraryPath()),
                 std::string(kDeclaration) +
                     "<config type=\"0\" repeat=\"3\" mode=\"0\" delay=\"10\" media=\"-1\" "
                     "function=\"-1\" group=\"1\" skcode=\"0\" play=\"2\" />\n"
                     "<macro>\n"
                     "\t<group name=\"Group 0\" />\n"
                     "\t<group name=\"Group 1\">\n"
                     "\t\t<item code=\"458757\" state=\"1\" delay=\"30\" name=\"B\" />\n"
                     "\t\t<item code=\"458757\" state=\"0\" delay=\"0\" name=\"B\" />\n"
                     "\t</group>\n"
                     "</macro>\n");
        // The key gets a mark and the label "name : group".
        CoordKey key;
        picture_->GetKeyEntry(kKeyA, &key);
        QCOMPARE(key.label, std::wstring(L"A : Group 1"));
        QCOMPARE(key.checked, 1u);
        // The driver's last list must begin with the four bytes given, for key A.
        QVERIFY(LastListHolds({0x04, 0x00, 0x07, 0x02}));
        // Exactly one resume request goes out, and the dialog is gone once OK has run.
        QCOMPARE(harness_->RequestCount(MacroRecordDlg::kResumeRequest), std::size_t{1});
        QVERIFY(!assignment_->RunningDialog());
    }

    // Each row gives the tab page to confirm and the full record expected for A.
    void theOtherKindsReplaceTheRecordInPlace_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("record");
        QTest::newRow("single key")
            << 1
            << "<record code=\"70004\" play=\"1\" type=\"1\" repeat=\"1\" name=\"A\" "
               "group=\"Space\">\n"
               "\t<item code=\"7002c\" state=\"0\" delay=\"0\" name=\"\" />\n"
               "</record>\n";
        QTest::newRow("media key")
            << 2
            << "<record code=\"70004\" play=\"1\" type=\"2\" repeat=\"1\" name=\"A\" "
               "group=\"Mute\">\n"
               "\t<item code=\"c00e2\" state=\"0\" delay=\"0\" name=\"\" />\n"
               "</record>\n";
        QTest::newRow("function key")
            << 3
            << "<record code=\"70004\" play=\"2\" type=\"3\" repeat=\"1\" name=\"A\" "
               "group=\"Copy\">\n"
               "\t<item code=\"e0\" state=\"1\" delay=\"11\" name=\"\" />\n"
               "\t<item code=\"6\" state=\"1\" delay=\"1\" name=\"\" />\n"
               "\t<item code=\"e0\" state=\"0\" delay=\"10\" name=\"\" />\n"
               "\t<item code=\"6\" state=\"0\" delay=\"0\" name=\"\" />\n"
               "</record>\n";
    }
    // A starts with a macro record and B with a record of its own. Confirming another kind must
    // rewrite A where it stood, ahead of B, and leave B's record untouched.
    void theOtherKindsReplaceTheRecordInPlace() {
        QFETCH(int, page);
        QFETCH(QString, record);
        const std::string other =
            "<record code=\"70005\" play=\"1\" type=\"1\" repeat=\"1\" name=\"B\" group=\"C\">\n"
            "\t<item code=\"70006\" state=\"0\" delay=\"0\" name=\"\" />\n"
            "</record>\n";
        records_->AddOrReplace({0x70004, 0, 4, 3, L"A", L"Group 1", {}});
        records_->AddOrReplace({0x70005, 1, 1, 1, L"B", L"C", {{0x70006, 0, 0, L""}}});
        // Preset single key and media choices, so that OK on pages 1 and 2 has something to
        // assign.
        harness_->library.skcode = 0x7002C;
        harness_->library.media = 1;
        RunOn(kKeyA, L"A", [page](MacroRecordDlg& dialog) {
            dialog.FindChildByName2<STabCtrl2>(L"tab_macro_mode_selection")->SetCurSel(page);
            Click(dialog, L"btnOK");
        });
        QCOMPARE(QString::fromStdString(FileText(RecordPath())),
                 QString(kDeclaration) + record + QString::fromStdString(other));
    }

    // A choice that would leave the key dead is refused: no mark, no label, no record.
    void okWithAnEmptyChoiceAssignsAndMarksNothing_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("group");
        QTest::newRow("macro group without steps") << 0 << 0;
        QTest::newRow("empty key combination") << 3 << 0;
    }
    void okWithAnEmptyChoiceAssignsAndMarksNothing() {
        QFETCH(int, type);
        QFETCH(int, group);
        harness_->library.type = type;
        harness_->library.group = group;
        harness_->library.function = 1;
        std::wstring message;
        // If OK is refused, the dialog is cancelled and the message kept.
        RunOn(kKeyA, L"A", [&message](MacroRecordDlg& dialog) { ClickOk(dialog, message); });
        // A refused OK must not even create record.xml.
        QVERIFY(!QFile::exists(RecordPath()));
        CoordKey key;
        picture_->GetKeyEntry(kKeyA, &key);
        QCOMPARE(key.checked, 0u);
        QCOMPARE(key.label, std::wstring());
        QVERIFY2(!message.empty(), "OK was taken without a word");
    }

    // OK on a key that has a function, straight after opening, keeps that function, whatever
    // the dialog chose last time.
    void okOnReopeningKeepsTheKeysFunction_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("macro") << 0;
        QTest::newRow("single key") << 1;
        QTest::newRow("media key") << 2;
        QTest::newRow("function key") << 3;
    }
    // A is first assigned with play item 3 and 4 repeats. The dialog then runs on B and is
    // cancelled after changing every choice, and the captured key becomes B. Reopening A and
    // pressing OK must rewrite exactly the same file, so the dialog has to start from A's record,
    // not from the library's last choices.
    void okOnReopeningKeepsTheKeysFunction() {
        QFETCH(int, page);
        harness_->library.group = 1;
        harness_->library.skcode = 0x7002C;
        harness_->library.media = 1;
        RunOn(kKeyA, L"A", [this, page](MacroRecordDlg& dialog) {
            dialog.FindChildByName2<STabCtrl2>(L"tab_macro_mode_selection")->SetCurSel(page);
            Choose(dialog, page);
            dialog.FindChildByName2<kit::SComboBox>(L"macro_play_mode")->SetCurSel(3);
            dialog.FindChildByName2<kit::SEdit>(L"edit_macro_repeat_times")->SetWindowText(L"4");
            Click(dialog, L"btnOK");
        });
        const std::string assigned = FileText(RecordPath());
        // Checks that A really got a record before its text is kept for the final comparison.
        QVERIFY(assigned.find("code=\"70004\"") != std::string::npos);
        // Another key takes other choices of every kind.
        harness_->library.AddGroup();
        // A step makes group 2 a valid choice that differs from group 1.
        harness_->library.GetGroup(2)->AppendStep({0x70006, 1, 0, L"C"});
        RunOn(kKeyB, L"B", [page](MacroRecordDlg& dialog) {
            dialog.FindChildByName2<kit::SListView>(L"macro_group")->SetSel(2);
            dialog.FindChildByName2<kit::SComboBox>(L"macro_play_mode")->SetCurSel(0);
            dialog.FindChildByName2<kit::SEdit>(L"edit_macro_repeat_times")->SetWindowText(L"1");
            dialog.FindChildByName2<kit::SComboBox>(L"cmb_media_keys")->SetCurSel(0);
            dialog.FindChildByName2<kit::SComboBox>(L"cmb_function_keys")->SetCurSel(1);
            dialog.FindChildByName2<STabCtrl2>(L"tab_macro_mode_selection")
                ->SetCurSel((page + 1) % 4);
            Click(dialog, L"btnCancel");
        });
        harness_->library.skcode = 0x70005;
        std::wstring refusal;
        // Reopening A on its existing function must be accepted with no message.
        RunOn(kKeyA, L"A", [&refusal](MacroRecordDlg& dialog) { ClickOk(dialog, refusal); });
        QCOMPARE(refusal, std::wstring());
        QCOMPARE(FileText(RecordPath()), assigned);
    }

    // A key without a function opens on a clean page that says so: what was chosen for
    // another key (the key captured, the group, the media key, the key combination) is not
    // shown, and OK straight away gives the key none of it.
    void aKeyWithoutAFunctionOpensOnACleanPage_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("macro") << 0;
        QTest::newRow("single key") << 1;
        QTest::newRow("media key") << 2;
        QTest::newRow("function key") << 3;
    }
    // The library is loaded with choices that would each give a function. A has no record, so the
    // dialog must show the notice, select nothing and refuse OK.
    void aKeyWithoutAFunctionOpensOnACleanPage() {
        QFETCH(int, page);
        harness_->library.type = page;
        harness_->library.group = 1;         // a group with steps
        harness_->library.skcode = 0x700E0;  // Left Control, captured for another key
        harness_->library.media = 1;
        harness_->library.function = 0;  // a combination with keys
        struct Shown {
            bool notice = false;
            std::wstring noticeText, singleKey;
            int group = 0, media = 0, combination = 0;
        } shown;
        std::wstring refusal;
        RunOn(kKeyA, L"A", [&shown, &refusal](MacroRecordDlg& dialog) {
            // If the notice control is missing, shown.notice stays false and the check below
            // fails.
            if (auto* notice = dialog.FindChildByName(L"text_no_function")) {
                shown.notice = notice->Widget().isVisibleTo(&dialog);
                shown.noticeText = notice->GetWindowText();
            }
            // A selection of -1 means nothing is selected.
            shown.singleKey = dialog.FindChildByName(L"edit_single_key")->GetWindowText();
            shown.group = dialog.FindChildByName2<kit::SListView>(L"macro_group")->GetSel();
            shown.media = dialog.FindChildByName2<kit::SComboBox>(L"cmb_media_keys")->GetCurSel();
            shown.combination =
                dialog.FindChildByName2<kit::SComboBox>(L"cmb_function_keys")->GetCurSel();
            ClickOk(dialog, refusal);
        });
        QVERIFY(shown.notice);
        QCOMPARE(shown.noticeText, std::wstring(L"This key has no function yet."));
        QCOMPARE(shown.singleKey, std::wstring());
        QCOMPARE(shown.group, -1);
        QCOMPARE(shown.media, -1);
        QCOMPARE(shown.combination, -1);
        QVERIFY2(!refusal.empty(), "OK gave the key what was chosen for another one");
        QVERIFY(!QFile::exists(RecordPath()));
        // The page the user left stays saved even though OK was refused.
        QCOMPARE(harness_->library.type, page);  // the page stays where the user left it
    }

    // A is assigned first, so that Delete has a record, a mark and a list entry to clear.
    void deleteClearsTheRecordLabelAndMark() {
        RunOn(kKeyA, L"A", [](MacroRecordDlg& dialog) {
            dialog.FindChildByName2<kit::SListView>(L"macro_group")->SetSel(1);
            Click(dialog, L"btnOK");
        });
        // Counted before the deletion, so that exactly one new list request can be required.
        const std::size_t lists = harness_->RequestCount(kListRequest);
        RunOn(kKeyA, L"A", [](MacroRecordDlg& dialog) { Click(dialog, L"btnDelete"); });
        QCOMPARE(FileText(RecordPath()), std::string(kDeclaration));
        CoordKey key;
        picture_->GetKeyEntry(kKeyA, &key);
        QCOMPARE(key.label, std::wstring());
        QCOMPARE(key.checked, 0u);
        QCOMPARE(harness_->RequestCount(kListRequest), lists + 1);
        // After the deletion, the driver's last list begins with four zero bytes.
        QVERIFY(LastListHolds({0, 0, 0, 0}));
    }

    // Cancel after switching to page 2 must leave the records and the driver list as they were.
    void cancelChangesNothing() {
        RunOn(kKeyA, L"A", [](MacroRecordDlg& dialog) {
            dialog.FindChildByName2<kit::SListView>(L"macro_group")->SetSel(1);
            Click(dialog, L"btnOK");
        });
        const std::string before = FileText(RecordPath());
        const std::size_t lists = harness_->RequestCount(kListRequest);
        RunOn(kKeyA, L"A", [](MacroRecordDlg& dialog) {
            dialog.FindChildByName2<STabCtrl2>(L"tab_macro_mode_selection")->SetCurSel(2);
            Click(dialog, L"btnCancel");
        });
        QCOMPARE(FileText(RecordPath()), before);
        QCOMPARE(harness_->RequestCount(kListRequest), lists);
        // The page choice is saved to the library even when the dialog is cancelled.
        QCOMPARE(harness_->library.type, 2);  // what the dialog saved stays saved
    }

    // C is remapped to Space. The engine is attached to the channel, and C's press is sent once
    // the peer has a pending request. The engine turns it into one output event that stays held.
    void aRemappedKeyHeldWhenTheDialogOpensIsLetGo() {
        records_->AddOrReplace({0x70006, 1, 1, 1, L"C", L"Space", {{0x7002C, 0, 0, L""}}});
        harness_->channel.AddObserver(engine_.get(), &KeyActionEngine::OnFilterKeyEvent);
        harness_->channel.StartMonitor();
        QVERIFY(harness_->peer.WaitForPendingKey());
        QVERIFY(harness_->peer.SendKey({0x06, 0x00, 0x07, 0x01}));
        QVERIFY(output_.log->WaitForCount(1));
        QVERIFY(!output_.log->NothingHeld());
        // The release of C will go to the dialog, never to the engine.
        RunOn(kKeyA, L"A", [](MacroRecordDlg& dialog) { Click(dialog, L"btnCancel"); });
        // Opening the dialog must let go of what the engine still holds, since the engine never
        // sees C's release.
        QVERIFY(output_.log->NothingHeld());
    }

    // Neither click opens the dialog: one has the wrong state value and the other is marked
    // disconnected. The timer fires after both calls return. Had a dialog opened, the timer would
    // fire inside its run, end it with result 2 and so keep the test from hanging.
    void onlyTheReleaseWithTheKeyboardConnectedOpensTheDialog() {
        bool fired = false;
        bool opened = false;
        QTimer::singleShot(0, [&] {
            fired = true;
            opened = assignment_->RunningDialog() != nullptr;
            if (opened) {
                assignment_->RunningDialog()->EndDialog(2);
            }
        });
        assignment_->OnKeyClicked(kKeyA, L"A", 0, true, main_.get());
        assignment_->OnKeyClicked(kKeyA, L"A", 1, false, main_.get());
        QVERIFY(QTest::qWaitFor([&] { return fired; }));
        QVERIFY(!opened);
        QCOMPARE(harness_->RequestCount(MacroRecordDlg::kResumeRequest), std::size_t{0});
    }

private:
    // Clicks OK. Where OK is refused, the message is kept in `refusal` and the dialog cancelled,
    // so that a test expecting otherwise fails rather than waits.
    static void ClickOk(MacroRecordDlg& dialog, std::wstring& refusal) {
        // Armed before the click, which is where a refused OK shows its message.
        AnswerNextMessage(refusal, true);
        Click(dialog, L"btnOK");
        // An accepted OK has already ended the dialog; otherwise it is cancelled so that RunOn
        // returns.
        if (!dialog.IsEnded()) {
            Click(dialog, L"btnCancel");
        }
    }
    // A choice on `page` that gives the key a function: group 1, the key Space, the second
    // media key, the first key combination.
    void Choose(MacroRecordDlg& dialog, int page) {
        if (page == 0) {
            dialog.FindChildByName2<kit::SListView>(L"macro_group")->SetSel(1);
        } else if (page == 1) {
            // Sends the Space code through the harness, so the dialog captures it as the single
            // key.
            QVERIFY(harness_->Key(0x7002C, true));
        } else {
            // Page 2 takes media item 1 and page 3 takes combination item 0.
            dialog
                .FindChildByName2<kit::SComboBox>(page == 2 ? L"cmb_media_keys"
                                                            : L"cmb_function_keys")
                ->SetCurSel(page == 2 ? 1 : 0);
        }
    }
    // Fires the control's Command event directly, with no mouse input. If the name is missing,
    // QVERIFY leaves only this helper, and the test's later checks then fail.
    static void Click(MacroRecordDlg& dialog, const wchar_t* name) {
        kit::Control* button = dialog.FindChildByName(name);
        QVERIFY(button);
        kit::Event event = button->MakeEvent(kit::EventKind::Command);
        button->FireEvent(event);
    }
    // Clicks the key and lets `drive` work the dialog once its modal run has begun.
    void RunOn(int keyId, const wchar_t* name, std::function<void(MacroRecordDlg&)> drive) {
        // The zero-delay timer fires once OnKeyClicked has started the dialog's run. `drive` has
        // to end the dialog itself, since RunOn never does and OnKeyClicked would otherwise not
        // return.
        QTimer::singleShot(0, [this, drive] {
            MacroRecordDlg* dialog = assignment_->RunningDialog();
            QVERIFY(dialog);
            drive(*dialog);
        });
        assignment_->OnKeyClicked(keyId, name, 1, true, main_.get());
    }
    // Both files live in the harness's program folder, which init loads the records from.
    QString RecordPath() const { return harness_->folder.ProgramDir() + "/record.xml"; }
    QString LibraryPath() const { return harness_->folder.ProgramDir() + "/macro.xml"; }
    // A missing file gives an empty string, because reading a file that failed to open yields
    // nothing.
    static std::string FileText(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    }
    // Whether the last list sent to the driver begins with `entry`.
    bool LastListHolds(std::vector<uint8_t> entry) const {
        // Walks the requests from newest to oldest and judges only the most recent list.
        const auto requests = harness_->peer.Requests();
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            if (it->code == kListRequest) {
                // The list is accepted only when it is 1024 bytes long.
                return it->input.size() == 1024 &&
                       std::equal(entry.begin(), entry.end(), it->input.begin());
            }
        }
        return false;
    }

    std::unique_ptr<KeyDlgHarness> harness_;
    std::unique_ptr<kit::SHostWnd> main_;
    CoordButtonImage* picture_ = nullptr;
    // A plain member that the engine writes into through output_.device, so it outlives engine_ on
    // every cleanup.
    RecordingOutput output_;
    std::unique_ptr<KeyRecordTable> records_;
    std::unique_ptr<KeyActionEngine> engine_;
    std::unique_ptr<KeyAssignment> assignment_;
};

static RegisterTest<KeyAssignmentTest> registered;
#include "KeyAssignmentTest.moc"
