// The lighting panel over the program's keyboard writer and the real clock: a burst of changes
// is queued at once and the window's event loop goes on (a timer keeps firing) while the
// writer paces the reports, which then arrive in the order and with the bytes asked for.
#include <QTest>
#include <QTimer>

#include "PanelCases.h"
#include "PanelFixture.h"
#include "TestMain.h"
#include "lighting/KeyboardWriter.h"

class PanelWriterTest : public QObject {
    Q_OBJECT

private slots:
    void timerFiresWhileABurstOfChangesIsPaced() {
        PanelFixture fixture;
        LightingCommands commands(fixture.device, fixture.effects, fixture.sideLights);
        KeyboardWriter writer;
        KeyboardLink keyboard(fixture.config, fixture.device, commands, writer);
        LightingPanel panel(fixture.effects, fixture.sideLights, keyboard);
        fixture.host->SetEventHandler([&](kit::Event& event) { return panel.HandleEvent(event); });
        panel.FindControls(*fixture.host);
        QVERIFY(keyboard.OpenByConfiguration());
        panel.ShowEffect(true);  // effect 0: page 2, one brightness slider
        writer.Flush();
        const std::size_t before = fixture.hid.Calls(fakes::HidCall::kSetFeature).size();

        // Ten changes, each one report: at least 900 ms of pacing on whichever thread sends.
        constexpr int kChanges = 10;
        int fired = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++fired; });
        tick.start(5);
        for (int i = 0; i < kChanges; ++i) {
            Perform(*fixture.host, Slide(L"bar_const_brightness_2", 1 + i % 2));
        }
        QVERIFY(QTest::qWaitFor([&] { return fired >= 3; }, 20000));
        const std::size_t sentWhileTicking =
            fixture.hid.Calls(fakes::HidCall::kSetFeature).size() - before;
        QVERIFY2(sentWhileTicking < kChanges, "the event loop waited for the whole burst");

        writer.Flush();
        const auto sets = fixture.hid.Calls(fakes::HidCall::kSetFeature);
        QCOMPARE(sets.size() - before, std::size_t(kChanges));
        for (int i = 0; i < kChanges; ++i) {
            QCOMPARE(int(sets[before + i].data[4]), 1 + i % 2);
        }
    }
};

static RegisterTest<PanelWriterTest> registerPanelWriterTest;

#include "PanelWriterTest.moc"
