#include <gtest/gtest.h>

#include <thread>

#include "FakeClock.h"
#include "fakes/FakeHidPlatform.h"
#include "fakes/TraceCapture.h"
#include "lighting/LightingCommands.h"

namespace {

using fakes::HidCall;

// The delayed effect report runs on the delayed-task worker while the user-interface thread
// goes on changing slots and sending paced reports.
TEST(LightingThreadedTest, DelayedReportBesidePacedReportsAndSlotChanges) {
    const std::wstring path = fakes::MakeHidPath(0x258A, 0x0049, 1);
    fakes::TraceCapture quietDevice;
    fakes::FakeHidPlatform platform;
    fakes::ScopedHidPlatform usePlatform(platform);
    fakes::FakeHidInterface keyboard;
    keyboard.path = path;
    platform.AddInterface(keyboard);
    HidDevice device;
    ASSERT_TRUE(device.Open(path, HidDevice::kDefaultOpenMode));
    platform.ClearCalls();
    FakeClock clock;
    LedEffectTable effects;
    SideLightTable sideLights;
    LightingCommands commands(device, effects, sideLights, clock);

    constexpr int kRounds = 200;
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i) {
            commands.ResendEffectLater(-1);
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        const auto b = static_cast<uint8_t>(i);
        effects.setSlot(0, {b, b, b, b});
        commands.SendEffectReport(0);
    }
    worker.join();

    const auto sent = platform.Calls(HidCall::kSetFeature);
    ASSERT_EQ(sent.size(), 2u * kRounds);
    EXPECT_EQ(platform.MaxConcurrentCalls(HidCall::kSetFeature), 1);
    for (const auto& call : sent) {
        ASSERT_EQ(call.data.size(), 8u);
        // A slot is read whole: all four bytes come from one change.
        EXPECT_EQ(call.data[4], call.data[5]);
        EXPECT_EQ(call.data[4], call.data[7]);
    }
}

}  // namespace
