// The key assignment end to end against the simulator running as its own process: keys pressed
// on the simulated keyboard are recorded by the dialog, assigned keys pressed there come out of
// the virtual device. The windows run here and are driven with Qt Test.
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "KeyDlgHarness.h"
#include "SimulatorProcess.h"
#include "TestClocks.h"
#include "TestMain.h"
#include "engine/KeyActionEngine.h"
#include "engine/VHidev.h"
#include "hid/HidDiscovery.h"
#include "keymap/KeyRecordTable.h"
#include "ui/controls/CoordButtonImage.h"
#include "ui/controls/SCheckBoxEx.h"
#include "ui/controls/STabCtrl2.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SEdit.h"
#include "ui/kit/SListView.h"
#include "ui/main/KeyAssignment.h"

namespace {

constexpr int kKeyC = 6;  // the key the tests assign: C of the shipped keyboard picture
constexpr int kPatienceMs = 10000;

using Keys = std::vector<std::string>;

bool IsKeyRequest(const std::string& filterRecord) {
    return filterRecord.find("\"event\":\"request\"") != std::string::npos &&
           filterRecord.find("\"code\":\"0x226044\"") != std::string::npos;
}

// What the program is made of at run time, wired as the main window wires it, over the
// simulator's devices; the dialog's clock is the test's.
struct ProgramCore {
    explicit ProgramCore(ShippedFolder& folder)
        : app(MakeShippedApp(folder)),
          engine(records, output, channel),
          main(L"LAYOUT:XML_MAINWND") {
        main.Create();
        picture = main.FindChildByName2<CoordButtonImage>(L"img_keyboard");
        library.Load((folder.ProgramDir() + "/macro.xml").toStdWString());
        records.Load((folder.ProgramDir() + "/record.xml").toStdWString());
        config.load(QStringLiteral(VHK_SHIPPED_CONFIG).toStdWString());
        std::unique_ptr<platform::IHidHandle> handle;
        if (FindVirtualHidDevice(handle)) {
            output.SetHandle(std::move(handle));
        }
        channel.AddObserver(&engine, &KeyActionEngine::OnFilterKeyEvent);
        channel.Device().Open();
        channel.StartMonitor();
        engine.UpdateFilterKeys();
        if (picture) {
            assignment = std::make_unique<KeyAssignment>(
                KeyAssignment::Parts{*picture, library, records, config, channel, engine, clock});
        }
    }
    ~ProgramCore() {
        output.ReleaseAll();
        engine.StopPlayer();
    }

    std::unique_ptr<kit::SApplication> app;
    ManualClock clock;
    MacroLibrary library;
    KeyRecordTable records;
    AppConfig config;
    VHidev output;
    FilterChannel channel;
    KeyActionEngine engine;
    kit::SHostWnd main;
    CoordButtonImage* picture = nullptr;
    std::unique_ptr<KeyAssignment> assignment;
};

void Click(MacroRecordDlg& dialog, const wchar_t* name) {
    if (kit::Control* control = dialog.FindChildByName(name)) {
        QTest::mouseClick(&control->Widget(), Qt::LeftButton);
    }
}

}  // namespace

class KeyAssignmentSimTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        sim_ = std::make_unique<SimulatorProcess>(VHIDSIM_PATH, VHK_SHIPPED_CONFIG);
        QVERIFY(sim_->Started());
        folder_ = std::make_unique<ShippedFolder>();
        core_ = std::make_unique<ProgramCore>(*folder_);
        QVERIFY(core_->picture && core_->output.HasHandle());
        QVERIFY(QTest::qWaitFor([&] { return Diverted().empty(); }, kPatienceMs));
        core_->library.AddGroup();
    }
    void cleanup() {
        core_.reset();
        folder_.reset();
        sim_.reset();
    }

    void recordingInEachDelayMode_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("recorded") << 0;
        QTest::newRow("fixed 10") << 1;
        QTest::newRow("none") << 2;
    }
    void recordingInEachDelayMode() {
        QFETCH(int, mode);
        core_->library.mode = mode;
        RunDialog([&](MacroRecordDlg& dialog) {
            // A held when recording begins: its release is no step.
            QVERIFY(Delivered("press A"));
            // The key has no function: the dialog opens with no group chosen.
            QTest::keyClick(dialog.FindChildByName2<kit::SListView>(L"macro_group"), Qt::Key_Down);
            Click(dialog, L"chk_macro_record");
            QVERIFY(Delivered("release A"));
            // Each event comes once the dialog's clock has moved on by the interval before it.
            for (const auto& [intervalMs, command] : std::vector<std::pair<int, std::string>>{
                     {0, "press A"}, {120, "release A"}, {180, "press B"}, {50, "release B"}}) {
                core_->clock.Advance(intervalMs);
                QVERIFY(Delivered(command));
            }
            QCOMPARE(core_->library.GetGroup(0)->StepCount(), 4);
            Click(dialog, L"btnCancel");
        });
        const MacroGroup& group = *core_->library.GetGroup(0);
        QCOMPARE(group.StepCount(), 4);
        const std::vector<std::pair<uint32_t, uint32_t>> expected{
            {0x70004, 1}, {0x70004, 0}, {0x70005, 1}, {0x70005, 0}};
        const uint32_t intervals[] = {120, 180, 50};
        for (int i = 0; i < 4; ++i) {
            const MacroStep& step = group.steps[static_cast<std::size_t>(i)];
            QCOMPARE(std::make_pair(step.code, step.state), expected[static_cast<std::size_t>(i)]);
            const uint32_t want = i == 3 ? 0 : mode == 0 ? intervals[i] : mode == 1 ? 10 : 0;
            QCOMPARE(step.delay, want);
        }
    }

    void recordingWithoutAGroupIsRefused() {
        core_->library.RemoveGroup(0);
        RunDialog([&](MacroRecordDlg& dialog) {
            std::wstring message;
            AnswerNextMessage(message, true);
            Click(dialog, L"chk_macro_record");
            QVERIFY(!message.empty());
            QVERIFY(!dialog.FindChildByName2<SCheckBoxEx>(L"chk_macro_record")->isChecked());
            Click(dialog, L"btnCancel");
        });
        QCOMPARE(core_->library.GroupCount(), 0);
    }

    void eachPlayModeThroughTheKeyboard_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("minimumPasses");
        // The macro is "A down, A up"; the script's "wait" lets it run until two passes showed.
        QTest::newRow("counted, repeat 3") << 0 << QStringList{"tap C"} << 3;
        QTest::newRow("while held") << 1 << QStringList{"press C", "wait", "release C"} << 2;
        QTest::newRow("toggle") << 2 << QStringList{"tap C", "wait", "press C", "release C"} << 2;
        QTest::newRow("until another key")
            << 3 << QStringList{"tap C", "wait", "tap C", "press B", "release B"} << 2;
        QTest::newRow("until any key") << 4 << QStringList{"tap C", "wait", "tap C"} << 2;
    }
    void eachPlayModeThroughTheKeyboard() {
        QFETCH(int, item);
        QFETCH(QStringList, script);
        QFETCH(int, minimumPasses);
        *core_->library.GetGroup(0) = {L"Macro", {{0x70004, 1, 10, L"A"}, {0x70004, 0, 10, L"A"}}};
        AssignMacro(item, 3);
        const uint64_t after = sim_->LastSeq();
        for (const QString& step : script) {
            if (step == "wait") {
                QVERIFY(WaitForPasses(after, 2));
            } else {
                QVERIFY(Delivered(step.toStdString()));
            }
        }
        // Every mode ends here; nothing may be held once it has.
        QVERIFY(WaitForPasses(after, minimumPasses));
        QVERIFY(QTest::qWaitFor([&] { return Idle(); }, kPatienceMs));
        const auto keys = sim_->VirtualKeys(after);
        QVERIFY(StillHeld(keys).empty());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            QCOMPARE(keys[i].text, std::string(i % 2 == 0 ? "A+" : "A-"));
        }
        if (item == 0) {
            QCOMPARE(keys.size(), std::size_t{6});
        }
        // The key that stopped "until another key" was not acted on: nothing but A came out.
    }

    void otherKindsThroughTheKeyboard_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("single key Space") << 1 << 0 << QStringList{"Space+", "Space-"};
        QTest::newRow("media key Volume up") << 2 << 0 << QStringList{"Volume Up+", "Volume Up-"};
        QTest::newRow("function key Copy")
            << 3 << 0 << QStringList{"Left Ctrl+", "C+", "Left Ctrl-", "C-"};
    }
    void otherKindsThroughTheKeyboard() {
        QFETCH(int, page);
        QFETCH(int, choice);
        QFETCH(QStringList, expected);
        RunDialog([&](MacroRecordDlg& dialog) {
            dialog.FindChildByName2<STabCtrl2>(L"tab_macro_mode_selection")->SetCurSel(page);
            dialog.FindChildByName2<kit::SComboBox>(L"cmb_media_keys")->SetCurSel(choice);
            dialog.FindChildByName2<kit::SComboBox>(L"cmb_function_keys")->SetCurSel(choice);
            if (page == 1) {
                QVERIFY(sim_->Command("tap Space"));
                QVERIFY(
                    QTest::qWaitFor([&] { return core_->library.skcode == 0x7002C; }, kPatienceMs));
            }
            Click(dialog, L"btnOK");
        });
        QVERIFY(QTest::qWaitFor([&] { return Diverted() == Keys{"C"}; }, kPatienceMs));
        const uint64_t after = sim_->LastSeq();
        QVERIFY(Delivered("press C"));
        QVERIFY(Delivered("release C"));
        QVERIFY(QTest::qWaitFor(
            [&] { return sim_->VirtualKeys(after).size() >= std::size_t(expected.size()); },
            kPatienceMs));
        QVERIFY(QTest::qWaitFor([&] { return Idle(); }, kPatienceMs));
        QStringList shown;
        for (const auto& text : Texts(sim_->VirtualKeys(after))) {
            shown << QString::fromStdString(text);
        }
        QCOMPARE(shown, expected);
        QVERIFY(sim_->Lines("read system " + std::to_string(after)).empty());
    }

    void deleteGivesTheKeyBackAndCancelChangesNothing() {
        // A group with steps: OK on an empty one is refused.
        *core_->library.GetGroup(0) = {L"Macro", {{0x70004, 1, 5, L"A"}, {0x70004, 0, 5, L"A"}}};
        AssignMacro(0, 1);
        QVERIFY(QTest::qWaitFor([&] { return Diverted() == Keys{"C"}; }, kPatienceMs));
        RunDialog([](MacroRecordDlg& dialog) { Click(dialog, L"btnCancel"); });
        QCOMPARE(Diverted(), Keys{"C"});
        QCOMPARE(core_->records.Records().size(), std::size_t{1});
        RunDialog([](MacroRecordDlg& dialog) { Click(dialog, L"btnDelete"); });
        QVERIFY(QTest::qWaitFor([&] { return Diverted().empty(); }, kPatienceMs));
        QCOMPARE(core_->records.Records().size(), std::size_t{0});
        const uint64_t after = sim_->LastSeq();
        QVERIFY(sim_->Command("tap C"));
        QVERIFY(QTest::qWaitFor(
            [&] { return sim_->Lines("read system " + std::to_string(after)).size() >= 2; },
            kPatienceMs));
        QVERIFY(sim_->VirtualKeys(after).empty());
    }

    void assignedKeysDoNothingWhileTheDialogIsOpen() {
        *core_->library.GetGroup(0) = {L"Macro", {{0x70004, 1, 5, L"A"}, {0x70004, 0, 5, L"A"}}};
        AssignMacro(0, 1);
        const uint64_t after = sim_->LastSeq();
        RunDialog([&](MacroRecordDlg& dialog) {
            QVERIFY(Delivered("press C"));
            QVERIFY(Delivered("release C"));
            Click(dialog, L"btnCancel");
        });
        QVERIFY(sim_->VirtualKeys(after).empty());
        QVERIFY(sim_->Command("tap C"));  // and work again once it is gone
        QVERIFY(QTest::qWaitFor([&] { return sim_->VirtualKeys(after).size() == 2; }, kPatienceMs));
    }

private:
    Keys Diverted() { return sim_->Diverted(); }
    // Once the keys given were delivered, the stopping one among them: nothing is held on the
    // virtual device.
    bool Idle() { return StillHeld(sim_->VirtualKeys()).empty(); }
    // A key command whose event reached the program: the program asks the filter driver for
    // its next key only once it handed this one on (to the engine at once, to the dialog by
    // a posted event, delivered here).
    bool Delivered(const std::string& command) {
        const std::string read = "read filter " + std::to_string(sim_->LastSeq());
        const auto asked = [&] {
            const auto lines = sim_->Lines(read);
            return std::any_of(lines.begin(), lines.end(), IsKeyRequest);
        };
        const bool delivered = sim_->Command(command) && QTest::qWaitFor(asked, kPatienceMs);
        QCoreApplication::sendPostedEvents();
        return delivered;
    }
    bool WaitForPasses(uint64_t after, int passes) {
        return QTest::qWaitFor(
            [&] {
                int presses = 0;
                for (const auto& key : sim_->VirtualKeys(after)) {
                    presses += key.text == "A+" ? 1 : 0;
                }
                return presses >= passes;
            },
            kPatienceMs);
    }
    void RunDialog(std::function<void(MacroRecordDlg&)> drive) {
        QTimer::singleShot(0, [this, drive] {
            MacroRecordDlg* dialog = core_->assignment->RunningDialog();
            QVERIFY(dialog);
            drive(*dialog);
            if (!dialog->IsEnded()) {
                dialog->EndDialog(MacroRecordDlg::kResultCancel);
            }
        });
        core_->assignment->OnKeyClicked(kKeyC, L"C", 1, true, &core_->main);
    }
    // The library's first group on the key C with the play mode of item `item`.
    void AssignMacro(int item, int repeat) {
        RunDialog([&](MacroRecordDlg& dialog) {
            dialog.FindChildByName2<kit::SListView>(L"macro_group")->SetSel(0);
            dialog.FindChildByName2<kit::SComboBox>(L"macro_play_mode")->SetCurSel(item);
            dialog.FindChildByName2<kit::SEdit>(L"edit_macro_repeat_times")
                ->SetWindowText(std::to_wstring(repeat));
            Click(dialog, L"btnOK");
        });
        QVERIFY(QTest::qWaitFor([&] { return Diverted() == Keys{"C"}; }, kPatienceMs));
    }

    std::unique_ptr<SimulatorProcess> sim_;
    std::unique_ptr<ShippedFolder> folder_;
    std::unique_ptr<ProgramCore> core_;
};

static RegisterTest<KeyAssignmentSimTest> registered;
#include "KeyAssignmentSimTest.moc"
