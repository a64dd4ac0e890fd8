/*
 * Tests the factory-reset button through the real reset, status and panel objects over
 * PanelFixture's fakes. Each test first sets the user's own lighting, key record and macro group,
 * then clicks the button. The cancel case checks that the question is the only call and that files
 * and tables stay as they were. The confirmed case checks the order of calls, the reports sent and
 * what each table and file holds afterwards. The last case follows the keyboard's restart after
 * the reset through DeviceStatus.
 */
#include <QTest>

#include "PanelFixture.h"
#include "TestMain.h"
#include "ui/kit/SButton.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SSliderBar.h"

namespace {

// FakeWarnings logs each message as "warning:" followed by its text, so this is the log entry the
// reset's question leaves.
const char* const kQuestion =
    "warning:All settings will be restored, are you sure you want to continue?";

// The user's own settings: effect 5 at brightness 2, side mode 3, a key and a macro group.
void Customise(PanelFixture& fixture) {
    // The panels must find their controls before the controls below can drive them; Forget at the
    // end leaves only what the reset itself logs and sends.
    fixture.StartPanels();
    fixture.Find<kit::SComboBox>(L"cbx_color_effect")->setCurrentIndex(5);
    fixture.Find<kit::SSliderBar>(L"bar_const_brightness_0")->setValue(2);
    fixture.Find<kit::SComboBox>(L"cbx_side_color_effect")->setCurrentIndex(3);
    KeyRecord record;
    // confirmedResetRunsItsSteps searches record.xml for this code's hex digits to prove the
    // record was dropped.
    record.code = 0x70004;
    record.play = 1;
    record.name = L"A";
    fixture.records.AddOrReplace(record);
    // An extra group makes the count differ from a fresh MacroLibrary, so the confirmed case can
    // see the reset.
    fixture.macros.AddGroup();
    fixture.Forget();
}

// The click reaches the host's event handler in PanelFixture, which sends this button's command to
// FactoryReset::RestoreFactory rather than to the panel.
void ClickReset(PanelFixture& fixture) {
    fixture.Find<kit::SButton>(L"btn_restore_factory")->click();
}

}  // namespace

class FactoryResetTest : public QObject {
    Q_OBJECT

private slots:
    void cancelChangesNothing() {
        PanelFixture fixture;
        Customise(fixture);
        // Snapshots taken after Customise, so any write the cancelled reset made would show as a
        // difference.
        const QString files[] = {fixture.ReadFile("ledeffect.xml"),
                                 fixture.ReadFile("sidemodel.xml"), fixture.ReadFile("record.xml"),
                                 fixture.ReadFile("macro.xml")};
        const int32_t groups = fixture.macros.GroupCount();
        // FakeWarnings returns this answer from Show; the default is kIdOk, which the other tests
        // rely on.
        fixture.warnings.answer = kit::kIdCancel;
        ClickReset(fixture);
        QCOMPARE(Listed(fixture.log), Listed(CallLog{kQuestion}));
        QCOMPARE(fixture.warnings.shown[0].buttons, kit::MessageButtons::OkCancel);
        QVERIFY(fixture.warnings.shown[0].ownedByMainWindow);
        QCOMPARE(fixture.ReadFile("ledeffect.xml"), files[0]);
        QCOMPARE(fixture.ReadFile("sidemodel.xml"), files[1]);
        QCOMPARE(fixture.ReadFile("record.xml"), files[2]);
        QCOMPARE(fixture.ReadFile("macro.xml"), files[3]);
        QCOMPARE(fixture.macros.GroupCount(), groups);
        // Customise added one key record, and it must survive the cancel.
        QCOMPARE(fixture.records.Records().size(), std::size_t(1));
        QVERIFY(!fixture.status.resetPending());
    }

    void confirmedResetRunsItsSteps() {
        PanelFixture fixture;
        Customise(fixture);
        const QString macroFile = fixture.ReadFile("macro.xml");
        ClickReset(fixture);
        // Each HID set or write is logged too, so the two "hid:set" entries and the "hid:write"
        // are the three reports checked below, in the same order.
        const CallLog expected = {kQuestion, "keys:stopPlayer",   "keys:update", "hid:set",
                                  "hid:set", "window:clearMarks", "hid:write"};
        QCOMPARE(Listed(fixture.log), Listed(expected));
        // By the byte layout in PanelCases, the first report sets side mode 0 at level 4 (0x40)
        // and the second sets effect 0 with the default brightness 5 and speed 2.
        const std::vector<uint8_t> reports[] = {Bytes({7, 0xFF, 0xFF, 0x20, 0, 0, 0x40, 0}),
                                                Bytes({7, 0xFF, 0xFF, 0, 5, 2, 0, 0}),
                                                Bytes({7, 0xF0, 0xAA, 0, 0, 0, 0, 0})};
        QCOMPARE(fixture.Reports().size(), std::size_t(3));
        for (std::size_t i = 0; i < 3; ++i) {
            QCOMPARE(fixture.Reports()[i].bytes, reports[i]);
        }
        // Only the third report goes out as an output report rather than a feature.
        QVERIFY(fixture.Reports()[2].output);
        QVERIFY(fixture.status.resetPending());
        // The library in memory is back to a fresh one's group count while macro.xml keeps the
        // content it had before the click.
        QCOMPARE(fixture.macros.GroupCount(), MacroLibrary().GroupCount());
        QCOMPARE(fixture.ReadFile("macro.xml"), macroFile);
        QVERIFY(fixture.records.Records().empty());
        QVERIFY(!fixture.ReadFile("record.xml").contains("70004"));
        QCOMPARE(fixture.effects.current(), 0);
        QVERIFY(fixture.effects.slot(5) == LedEffectTable::kDefaultSlot);
        QVERIFY(fixture.ReadFile("ledeffect.xml").contains("sel=\"0\""));
        QVERIFY(!fixture.ReadFile("ledeffect.xml").contains("brightness=\"2\""));
        QCOMPARE(fixture.sideLights.current(), 0);
        QCOMPARE(int(fixture.sideLights.slot(3)->level()), 7);
        QVERIFY(fixture.ReadFile("sidemodel.xml").contains("sel=\"0\""));
        // The fake clock records each sleep; at least one of them must be 100 ms.
        QVERIFY(std::find(fixture.clock.sleeps().begin(), fixture.clock.sleeps().end(), 100) !=
                fixture.clock.sleeps().end());
    }

    // After a confirmed reset the first removal of the keyboard is expected and logs nothing; its
    // arrival reopens it and clears the pending flag, so a later removal destroys the window as
    // usual.
    void keyboardRestartKeepsTheProgram() {
        PanelFixture fixture;
        Customise(fixture);
        ClickReset(fixture);
        fixture.Forget();
        const std::wstring path = PanelFixture::KeyboardPath();
        fixture.status.OnDeviceChange(DeviceStatus::kDeviceRemoveComplete, path);
        QVERIFY(fixture.log.empty());
        QVERIFY(fixture.status.resetPending());
        fixture.status.OnDeviceChange(DeviceStatus::kDeviceArrival, path);
        QVERIFY(fixture.keyboard.IsOpen());
        QVERIFY(!fixture.status.resetPending());
        fixture.Forget();
        fixture.status.OnDeviceChange(DeviceStatus::kDeviceRemoveComplete, path);
        QCOMPARE(Listed(fixture.log), Listed(CallLog{"window:destroy"}));
    }
};

// A static instance, so the test class is registered during static initialisation, before the test
// runner starts.
static RegisterTest<FactoryResetTest> registerFactoryResetTest;

#include "FactoryResetTest.moc"
