// Key events while the key function dialog is open: recording into the selected group with the
// three delay modes, the capture of a single key, and when the dialog lets the driver report.
#include <QTest>

#include "KeyDlgHarness.h"
#include "TestMain.h"
#include "ui/controls/SCheckBoxEx.h"
#include "ui/controls/STabCtrl2.h"
#include "ui/kit/SListView.h"

namespace {

// Two key codes the tests call A and B; the dialog names the steps it records from them "A" and
// "B".
constexpr uint32_t kA = 0x70004;
constexpr uint32_t kB = 0x70005;

// One scripted key event; offsets must not decrease from entry to entry, because Play advances the
// clock by the unsigned difference to the previous entry.
struct TimedKey {
    uint64_t at;  // milliseconds after the first event
    uint32_t code;
    bool pressed;
};

// A pressed at 0 ms, released at 120 ms, B pressed at 300 ms and released at 350 ms.
const std::vector<TimedKey> kExample{
    {0, kA, true}, {120, kA, false}, {300, kB, true}, {350, kB, false}};

// The step delays of a group in step order, so one comparison checks every gap at once.
std::vector<uint32_t> Delays(const MacroGroup& group) {
    std::vector<uint32_t> delays;
    for (const auto& step : group.steps) {
        delays.push_back(step.delay);
    }
    return delays;
}

}  // namespace

class MacroRecordingTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh harness per test, with one empty group added so that recording has a selected group;
    // the refusal test removes it again.
    void init() {
        harness_ = std::make_unique<KeyDlgHarness>();
        harness_->library.AddGroup();
    }
    void cleanup() { harness_.reset(); }

    // Expected delays for kExample: recorded mode measures each step to the next event (120,
    // 300-120=180, 350-300=50); fixed mode gives each step 10 and none gives 0; in each row the
    // last step waits 0 because nothing follows it.
    void theExampleInEachDelayMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<std::vector<uint32_t>>("delays");
        QTest::newRow("recorded") << 0 << std::vector<uint32_t>{120, 180, 50, 0};
        QTest::newRow("fixed 10") << 1 << std::vector<uint32_t>{10, 10, 10, 0};
        QTest::newRow("none") << 2 << std::vector<uint32_t>{0, 0, 0, 0};
    }
    void theExampleInEachDelayMode() {
        QFETCH(int, mode);
        QFETCH(std::vector<uint32_t>, delays);
        harness_->library.mode = mode;
        harness_->Open();
        StartRecording();
        Play(kExample);
        const MacroGroup& group = *harness_->library.GetGroup(0);
        QCOMPARE(group.StepCount(), 4);
        const std::vector<MacroStep> expected{{kA, 1, delays[0], L"A"},
                                              {kA, 0, delays[1], L"A"},
                                              {kB, 1, delays[2], L"B"},
                                              {kB, 0, delays[3], L"B"}};
        QCOMPARE(group.steps, expected);
        // LastEventTime is the harness clock at the B release: 1350 minus its 350 ms offset puts
        // the first event at clock 1000.
        QCOMPARE(harness_->Dialog().LastEventTime(), int64_t{1350});
    }

    // A release arriving while the group has no step makes no step; the B press then waits
    // 90-40=50 ms until the B release, which as the last step waits 0.
    void aReleaseBeforeAnyStepIsDropped() {
        harness_->Open();
        StartRecording();
        Play({{0, kA, false}, {40, kB, true}, {90, kB, false}});
        QCOMPARE(Delays(*harness_->library.GetGroup(0)), (std::vector<uint32_t>{50, 0}));
        QCOMPARE(harness_->library.GetGroup(0)->steps[0].code, kB);
    }

    // The steps already in the group keep 33 and 44 ms: the first new event does not rewrite the
    // old last step's delay, while the new B press gets the 25 ms up to its release.
    void theFirstEventAfterOpeningKeepsTheDelayOfAnEarlierLastStep() {
        harness_->library.GetGroup(0)->steps = {{kA, 1, 33, L"A"}, {kA, 0, 44, L"A"}};
        harness_->Open();
        StartRecording();
        Play({{0, kB, true}, {25, kB, false}});
        QCOMPARE(Delays(*harness_->library.GetGroup(0)), (std::vector<uint32_t>{33, 44, 25, 0}));
    }

    // A is pressed, recording stops for 500 ms and resumes, then A is released: the press's delay
    // covers the whole pause, 500, because it is measured from the last recorded event.
    void aPauseIsMeasuredFromTheLastEventBeforeIt() {
        harness_->Open();
        StartRecording();
        Play({{0, kA, true}});
        QTest::mouseClick(RecordSwitch(), Qt::LeftButton);  // off
        harness_->Advance(500);
        StartRecording();
        Play({{0, kA, false}});
        QCOMPARE(Delays(*harness_->library.GetGroup(0)), (std::vector<uint32_t>{500, 0}));
    }

    // A step waits at most ten minutes, however long the user paused while recording, and a
    // fixed delay set above that in an older file records as ten minutes too.
    void aLongPauseRecordsAsTheLongestDelay() {
        // Twenty minutes between press and release exceed the ten-minute cap, so the press records
        // 600000 ms.
        harness_->Open();
        StartRecording();
        Play({{0, kA, true}, {20 * 60 * 1000, kA, false}});
        QCOMPARE(Delays(*harness_->library.GetGroup(0)), (std::vector<uint32_t>{600000, 0}));
        // Recording stays on; the group is emptied and the mode switched to fixed before the next
        // keys.
        harness_->library.GetGroup(0)->steps.clear();
        harness_->library.mode = 1;
        harness_->library.delay = -1;
        Play({{0, kA, true}, {10, kA, false}});
        QCOMPARE(Delays(*harness_->library.GetGroup(0)), (std::vector<uint32_t>{0, 0}));
    }

    // The switch's text names what the next click will do; the library's recording flag and the
    // dialog's armed state follow the switch, and once it is off no key read stays pending at the
    // peer.
    void theSwitchSaysWhatItWillDo() {
        harness_->Open();
        StartRecording();
        QCOMPARE(RecordSwitch()->GetWindowText(), std::wstring(L"Stop record"));
        QCOMPARE(harness_->library.recording, 1);
        QVERIFY(harness_->Dialog().RecordingArmed());
        QTest::mouseClick(RecordSwitch(), Qt::LeftButton);
        QCOMPARE(RecordSwitch()->GetWindowText(), std::wstring(L"Start record"));
        QCOMPARE(harness_->library.recording, 0);
        QVERIFY(!harness_->Dialog().RecordingArmed());
        QVERIFY(WaitForNoPendingKey());
    }

    // Refused with a word: a switch that springs back in silence looks broken.
    void recordingWithoutASelectedGroupIsRefused() {
        harness_->library.RemoveGroup(0);
        harness_->Open();
        harness_->channel.StartMonitor();  // as the main window leaves it
        std::wstring message;
        AnswerNextMessage(message, true);
        QTest::mouseClick(RecordSwitch(), Qt::LeftButton);
        QCOMPARE(message, std::wstring(L"No macro group is selected, so nothing can be recorded. "
                                       L"Select or add a group first."));
        QVERIFY(!RecordSwitch()->isChecked());
        QCOMPARE(harness_->library.recording, 0);
        QVERIFY(!harness_->Dialog().RecordingArmed());
        // The refusal also leaves no key read pending, although monitoring was started before the
        // click.
        QVERIFY(WaitForNoPendingKey());
    }

    // A key the harness accepts with recording off adds no step and leaves LastEventTime at -1.
    void eventsOffTheRecordAreIgnored() {
        harness_->Open();
        harness_->channel.StartMonitor();
        QVERIFY(harness_->Key(kA, true));
        QCOMPARE(harness_->library.GetGroup(0)->StepCount(), 0);
        QCOMPARE(harness_->Dialog().LastEventTime(), int64_t{-1});
    }

    // Page 1 stores the code of the latest press in skcode; the B release leaves it at B, and a
    // code absent from the key table is still stored but shows an empty name. Nothing goes into
    // the group.
    void theSingleKeyPageCapturesTheLastPress() {
        harness_->Open();
        Tabs()->SetCurSel(1);
        QVERIFY(harness_->Key(kA, true));
        QVERIFY(harness_->Key(kB, true));
        QVERIFY(harness_->Key(kB, false));
        QCOMPARE(harness_->library.skcode, int32_t(kB));
        QCOMPARE(SingleKeyName(), std::wstring(L"B"));
        QVERIFY(harness_->Key(0x70100, true));  // not in the key table
        QCOMPARE(harness_->library.skcode, 0x70100);
        QCOMPARE(SingleKeyName(), std::wstring());
        QCOMPARE(harness_->library.GetGroup(0)->StepCount(), 0);
    }

    // Monitoring shows as a key read pending at the peer: pages 2 and 3 stop it, page 0 resumes it
    // while recording is on, page 1 resumes it with one resume request, and page 0 after recording
    // was switched off on page 1 does not.
    void monitoringFollowsThePage() {
        harness_->Open();
        StartRecording();
        Tabs()->SetCurSel(2);
        QVERIFY(WaitForNoPendingKey());
        Tabs()->SetCurSel(0);  // recording was on: monitoring again
        QVERIFY(harness_->peer.WaitForPendingKey());
        Tabs()->SetCurSel(3);
        QVERIFY(WaitForNoPendingKey());
        const std::size_t resumes = harness_->RequestCount(MacroRecordDlg::kResumeRequest);
        Tabs()->SetCurSel(1);
        QVERIFY(harness_->peer.WaitForPendingKey());
        QCOMPARE(harness_->RequestCount(MacroRecordDlg::kResumeRequest), resumes + 1);
        QTest::mouseClick(RecordSwitch(), Qt::LeftButton);  // recording off, on another page
        Tabs()->SetCurSel(0);
        QVERIFY(WaitForNoPendingKey());
    }

    // A main-window observer counts channel events: while the dialog is open and recording it sees
    // none; after Close a read is pending again and the next key the peer sends reaches it once.
    void theDialogTakesEveryEventAndMonitoringRunsOnAfterIt() {
        int mainWindowEvents = 0;
        struct MainWindow {
            int* count;
            int32_t OnKey(uint16_t, uint16_t, bool) {
                ++*count;
                return 0;
            }
        } mainWindow{&mainWindowEvents};
        harness_->channel.AddObserver(&mainWindow, &MainWindow::OnKey);
        harness_->Open();
        StartRecording();
        Play({{0, kA, true}, {5, kA, false}});
        QCOMPARE(mainWindowEvents, 0);
        harness_->Close();
        QVERIFY(harness_->peer.WaitForPendingKey());
        QVERIFY(harness_->peer.SendKey({0x04, 0x00, 0x07, 0x01}));
        QVERIFY(QTest::qWaitFor([&] { return mainWindowEvents == 1; }));
        harness_->channel.RemoveObserver(&mainWindow, &MainWindow::OnKey);
    }

private:
    SCheckBoxEx* RecordSwitch() { return harness_->Find<SCheckBoxEx>(L"chk_macro_record"); }
    STabCtrl2* Tabs() { return harness_->Find<STabCtrl2>(L"tab_macro_mode_selection"); }
    std::wstring SingleKeyName() {
        return harness_->Dialog().FindChildByName(L"edit_single_key")->GetWindowText();
    }
    // A failing QVERIFY here returns only from this helper; the failure is still recorded but the
    // calling test goes on.
    void StartRecording() {
        QTest::mouseClick(RecordSwitch(), Qt::LeftButton);
        QVERIFY(RecordSwitch()->isChecked());
    }
    // Each event at its time after the first one.
    void Play(const std::vector<TimedKey>& keys) {
        uint64_t last = 0;
        for (const TimedKey& key : keys) {
            harness_->Advance(key.at - last);
            last = key.at;
            QVERIFY(harness_->Key(key.code, key.pressed));
        }
    }
    // Polls with qWaitFor's default timeout until the peer has no key read waiting; false if one
    // is still pending then.
    bool WaitForNoPendingKey() {
        return QTest::qWaitFor([&] { return harness_->peer.PendingKeys() == 0; });
    }

    std::unique_ptr<KeyDlgHarness> harness_;
};

static RegisterTest<MacroRecordingTest> registered;
#include "MacroRecordingTest.moc"
