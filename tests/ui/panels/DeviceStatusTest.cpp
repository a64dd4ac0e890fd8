/*
 * Drives the device status panel over a fake HID layer and checks the calls it logs, the reports
 * it sends and the text of its version label. Each case builds a PanelFixture, may set the fake
 * keyboard's version answer or a Chinese translator before StartPanels, then feeds start-up,
 * device-change or command calls and compares the log with an expected CallLog. Table-driven cases
 * build a fresh fixture per row so no state carries between rows.
 */
#include <QTest>

#include "PanelFixture.h"
#include "TestMain.h"
#include "fakes/TraceCapture.h"
#include "lighting/LightingReports.h"
#include "ui/kit/SWindow.h"

namespace {

// The first report the panel sends when it reads the version; tests compare report bytes against
// it.
const std::vector<uint8_t> kVersionQuery = Bytes({7, 0xF1, 0, 0, 0, 0, 0, 0});

std::wstring Label(PanelFixture& fixture) {
    return fixture.Find<kit::SStatic>(L"version")->GetWindowText();
}

// Called before StartPanels, so the label is first written in Chinese.
void UseChinese(PanelFixture& fixture) {
    fixture.app->Translators().SetLanguage(L"cn");
    fixture.app->Translators().Install(fixture.app->LoadTranslator(L"panel_cn"));
}

// The fake answers a get of feature report 7 with major and minor in bytes 1 and 2, which the
// panel combines into major*256+minor, so 1.10 gives 266.
void AnswerVersion(PanelFixture& fixture, uint8_t major, uint8_t minor) {
    fixture.hid.Update(PanelFixture::KeyboardPath(), [&](fakes::FakeHidInterface& entry) {
        entry.featureAnswers[0x07] = Bytes({7, major, minor, 0, 0, 0, 0, 0});
    });
}

}  // namespace

class DeviceStatusTest : public QObject {
    Q_OBJECT

private slots:
    // Each version in both languages: 0.0 shows an early-version text instead of v0.0, and minor
    // 10 prints as v1.10, not v1.1.
    void versionLabelInBothLanguages() {
        const struct {
            uint8_t major, minor;
            const char* english;
            const char* chinese;
        } versions[] = {{0, 0, "Firmware: Early version", "固件：早期版本"},
                        {1, 0, "Firmware: v1.0", "固件: v1.0"},
                        {1, 10, "Firmware: v1.10", "固件: v1.10"}};
        for (const auto& version : versions) {
            for (const bool chinese : {false, true}) {
                PanelFixture fixture;
                if (chinese) {
                    UseChinese(fixture);
                }
                AnswerVersion(fixture, version.major, version.minor);
                fixture.StartPanels();
                QCOMPARE(fixture.keyboard.FirmwareVersion(), version.major * 256 + version.minor);
                QCOMPARE(QString::fromStdWString(Label(fixture)),
                         QString::fromUtf8(chinese ? version.chinese : version.english));
            }
        }
    }

    void missingKeyboardWarnsAndDestroysTheWindow() {
        // Without a keyboard OpenAtStart fails, shows one Ok warning not owned by the main window,
        // destroys the window and leaves the label at "-".
        PanelFixture fixture(false);
        fixture.panel.FindControls(*fixture.host);
        fixture.status.FindControls(*fixture.host);
        QVERIFY(!fixture.status.OpenAtStart());
        const CallLog expected = {"warning:Please insert USB device!", "window:destroy"};
        QCOMPARE(Listed(fixture.log), Listed(expected));
        QCOMPARE(fixture.warnings.shown.size(), std::size_t(1));
        QCOMPARE(fixture.warnings.shown[0].buttons, kit::MessageButtons::Ok);
        QVERIFY(!fixture.warnings.shown[0].ownedByMainWindow);
        QCOMPARE(QString::fromStdWString(Label(fixture)), QString("-"));
    }

    // The start with the desktop session: no box for a keyboard nobody plugged in, a trace
    // instead, and the same end.
    void missingKeyboardAtLoginEndsWithoutAWarning() {
        PanelFixture fixture(false);
        fixture.panel.FindControls(*fixture.host);
        fixture.status.FindControls(*fixture.host);
        // Switches off the start-up box; the trace capture is made before OpenAtStart so it
        // catches the trace line.
        fixture.status.WarnWhenMissingAtStart(false);
        fakes::TraceCapture traces;
        QVERIFY(!fixture.status.OpenAtStart());
        const CallLog expected = {"window:destroy"};
        QCOMPARE(Listed(fixture.log), Listed(expected));
        QVERIFY(fixture.warnings.shown.empty());
        QVERIFY(traces.Contains(
            "start-up: the keyboard is not plugged in; ending without a message\n"));
    }

    void openingAtStartQueriesTheVersion() {
        PanelFixture fixture;
        fixture.status.FindControls(*fixture.host);
        QVERIFY(fixture.status.OpenAtStart());
        // Opening by configuration lists the interfaces (opening each for its attributes),
        // then opens the keyboard and reads its capabilities.
        const CallLog expected = {"hid:open", "hid:open", "hid:open", "hid:set", "hid:get"};
        QCOMPARE(Listed(fixture.log), Listed(expected));
        // Without AnswerVersion the fake keyboard answers 1.0.
        QCOMPARE(fixture.Reports()[0].bytes, kVersionQuery);
        QCOMPARE(QString::fromStdWString(Label(fixture)), QString("Firmware: v1.0"));
    }

    // Each row starts the panels, closes the keyboard first for arrivals so a reopen can be seen,
    // sets the reset flag, then checks the return value 0, the log, whether the keyboard is open
    // and whether the reset stays pending.
    void deviceChanges() {
        constexpr uint32_t kArrival = DeviceStatus::kDeviceArrival;
        constexpr uint32_t kRemoval = DeviceStatus::kDeviceRemoveComplete;
        // Rows: the keyboard's own arrival reopens it, sends the lighting and clears a pending
        // reset; another vendor or another interface of the keyboard only reopens the filter, the
        // vendor row keeping the reset pending; a non-HID path does nothing; the keyboard's
        // removal destroys the window unless a reset is pending; an unknown code changes nothing.
        const struct {
            const char* name;
            uint32_t code;
            std::wstring path;
            bool resetPending;
            CallLog log;
            bool openAfter;
            bool pendingAfter;
        } changes[] = {
            {"keyboard arrives",
             kArrival,
             PanelFixture::KeyboardPath(),
             true,
             {"hid:open", "hid:open", "hid:set", "hid:get", "hid:set", "hid:set", "window:markKeys",
              "keys:reopenFilter"},
             true,
             false},
            {"another vendor arrives",
             kArrival,
             PanelFixture::KeyboardPath(1, 0x046D),
             true,
             {"keys:reopenFilter"},
             false,
             true},
            {"another interface of the keyboard arrives",
             kArrival,
             PanelFixture::KeyboardPath(0),
             false,
             {"keys:reopenFilter"},
             false,
             false},
            {"a device that is no HID interface",
             kArrival,
             L"/dev/input/event3",
             false,
             {},
             false,
             false},
            {"another interface of the keyboard leaves",
             kRemoval,
             PanelFixture::KeyboardPath(0),
             false,
             {},
             true,
             false},
            {"the keyboard leaves",
             kRemoval,
             PanelFixture::KeyboardPath(),
             false,
             {"window:destroy"},
             false,
             false},
            {"the keyboard leaves during a reset",
             kRemoval,
             PanelFixture::KeyboardPath(),
             true,
             {},
             false,
             true},
            {"another event", 0x8001, PanelFixture::KeyboardPath(), false, {}, true, false},
        };
        for (const auto& change : changes) {
            PanelFixture fixture;
            fixture.StartPanels();
            if (change.code == kArrival) {
                fixture.keyboard.Close();
            }
            fixture.status.SetResetPending(change.resetPending);
            QCOMPARE(fixture.status.OnDeviceChange(change.code, change.path), 0);
            QCOMPARE(Listed(fixture.log), Listed(change.log));
            // QVERIFY2 prints the row name on failure, which the QCOMPAREs above do not.
            QVERIFY2(fixture.keyboard.IsOpen() == change.openAfter, change.name);
            QVERIFY2(fixture.status.resetPending() == change.pendingAfter, change.name);
        }
    }

    // Removal forgets the version as -1 but leaves the last label text in place.
    void removalForgetsTheVersionButKeepsTheLabel() {
        PanelFixture fixture;
        fixture.StartPanels();
        fixture.status.OnDeviceChange(DeviceStatus::kDeviceRemoveComplete,
                                      PanelFixture::KeyboardPath());
        QCOMPARE(fixture.keyboard.FirmwareVersion(), -1);
        QCOMPARE(QString::fromStdWString(Label(fixture)), QString("Firmware: v1.0"));
    }

    // The keyboard restarted (a factory reset) and shows its own defaults: it is told the
    // current lighting again.
    void arrivalReopensAndSendsTheCurrentLightingAgain() {
        PanelFixture fixture;
        fixture.StartPanels();
        fixture.keyboard.Close();
        AnswerVersion(fixture, 1, 2);
        // After the arrival exactly three reports go out in order: the version query, then the
        // current effect and side-light reports built from the fixture's own slots.
        fixture.status.OnDeviceChange(DeviceStatus::kDeviceArrival, PanelFixture::KeyboardPath());
        QCOMPARE(QString::fromStdWString(Label(fixture)), QString("Firmware: v1.2"));
        const auto& reports = fixture.Reports();
        QCOMPARE(reports.size(), std::size_t(3));
        QCOMPARE(reports[0].bytes, kVersionQuery);
        const int32_t effect = fixture.effects.current();
        const int32_t side = fixture.sideLights.current();
        const auto effectReport = lighting::EffectReport(effect, *fixture.effects.slot(effect));
        const auto sideReport = lighting::SideLightReport(side, *fixture.sideLights.slot(side));
        QCOMPARE(reports[1].bytes, std::vector<uint8_t>(effectReport.begin(), effectReport.end()));
        QCOMPARE(reports[2].bytes, std::vector<uint8_t>(sideReport.begin(), sideReport.end()));
    }

    // While a factory reset waits for the keyboard, the label says that it is away, also
    // after an arrival that could not be opened, until it is back.
    void keyboardAwayAfterAResetUntilItIsBack() {
        PanelFixture fixture;
        fixture.StartPanels();
        // With a reset pending, removal writes the away text instead of destroying the window, and
        // a failed open on arrival keeps it; only a successful open shows the version again.
        fixture.status.SetResetPending(true);
        const QString away("Keyboard not connected");
        fixture.status.OnDeviceChange(DeviceStatus::kDeviceRemoveComplete,
                                      PanelFixture::KeyboardPath());
        QCOMPARE(QString::fromStdWString(Label(fixture)), away);
        fixture.hid.Update(PanelFixture::KeyboardPath(),
                           [](fakes::FakeHidInterface& entry) { entry.openFails = true; });
        fixture.status.OnDeviceChange(DeviceStatus::kDeviceArrival, PanelFixture::KeyboardPath());
        QVERIFY(!fixture.keyboard.IsOpen());
        QCOMPARE(QString::fromStdWString(Label(fixture)), away);
        fixture.hid.Update(PanelFixture::KeyboardPath(),
                           [](fakes::FakeHidInterface& entry) { entry.openFails = false; });
        fixture.status.OnDeviceChange(DeviceStatus::kDeviceArrival, PanelFixture::KeyboardPath());
        QCOMPARE(QString::fromStdWString(Label(fixture)), QString("Firmware: v1.0"));
    }

    // Every check answers with a message, and the label shows what was found.
    void firmwareCheck() {
        // Rows: a closed keyboard only warns; version 1.0 is told it is latest with no HID call;
        // 1.3 reopens, queries and says no newer firmware exists; 1.3 that vanished before
        // reopening warns and shows the away label.
        const struct {
            const char* name;
            bool open;
            uint8_t minor;
            bool goneOnReopen;
            CallLog log;
            const char* label;
        } checks[] = {
            {"closed", false, 0, false, {"warning:Please insert USB device"}, "Firmware: v1.0"},
            {"version 1.0",
             true,
             0,
             false,
             {"warning:The firmware is already the latest version and no upgrade is required."},
             "Firmware: v1.0"},
            {"version 1.3",
             true,
             3,
             false,
             {"hid:open", "hid:open", "hid:open", "hid:set", "hid:get",
              "warning:No newer firmware is available for this keyboard."},
             "Firmware: v1.3"},
            {"version 1.3, gone when opened again",
             true,
             3,
             true,
             {"warning:Please insert USB device"},
             "Keyboard not connected"},
        };
        for (const auto& check : checks) {
            PanelFixture fixture;
            AnswerVersion(fixture, 1, check.minor);
            fixture.StartPanels();
            if (!check.open) {
                fixture.keyboard.Close();
            }
            if (check.goneOnReopen) {
                fixture.hid.RemoveInterface(PanelFixture::KeyboardPath());
            }
            fixture.status.OnCommand(DeviceStatus::kCommandFirmwareCheck);
            QCOMPARE(Listed(fixture.log), Listed(check.log));
            QCOMPARE(QString::fromStdWString(Label(fixture)), QString(check.label));
        }
    }

    void closeCommandAndOthers() {
        PanelFixture fixture;
        fixture.StartPanels();
        // Command 2 is not one the panel handles, so nothing is logged; kCommandClose logs a
        // window close.
        fixture.status.OnCommand(2);
        QVERIFY(fixture.log.empty());
        fixture.status.OnCommand(DeviceStatus::kCommandClose);
        QCOMPARE(Listed(fixture.log), Listed(CallLog{"window:close"}));
    }
};

static RegisterTest<DeviceStatusTest> registerDeviceStatusTest;

#include "DeviceStatusTest.moc"
