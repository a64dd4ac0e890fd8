/*
 * Wires a KeyActionEngine as the main window does, as an observer of a FilterChannel that talks to
 * a FakeFilterPeer. A RecordingOutput logs each report the virtual device writes. The tests check
 * that a key reported by the filter comes out remapped, and that ReleaseAll during a running macro
 * leaves nothing held.
 */
#include <gtest/gtest.h>

#include <memory>

#include "FakeFilterPeer.h"
#include "RecordingOutput.h"
#include "TempVhidRoot.h"
#include "engine/FilterChannel.h"
#include "engine/KeyActionEngine.h"

namespace {

// The key action engine as the main window wires it: the observer of a running channel.
class EngineOverFilterTest : public ::testing::Test {
protected:
    // 0x0007003A gets a three-step list and 0x0007003B a single step with code 0x00070006; the
    // observer is added before the device opens and monitoring starts, so the first key reaches
    // the engine.
    EngineOverFilterTest() : peer_(TempFilterSocketPath()) {
        table_.AddOrReplace(MakeRecord(
            0x0007003A, 3, 0,
            {{0x00070004, 1, 2, L""}, {0x00070005, 1, 2, L""}, {0x00070004, 0, 2, L""}}));
        table_.AddOrReplace(MakeRecord(0x0007003B, 1, 0, {{0x00070006, 0, 0, L""}}));
        channel_->AddObserver(&engine_, &KeyActionEngine::OnFilterKeyEvent);
        channel_->Device().Open();
        channel_->StartMonitor();
    }

    FakeFilterPeer peer_;
    RecordingOutput output_;
    std::shared_ptr<WriteLog> log_ = output_.log;
    KeyRecordTable table_;
    // Held by pointer and declared before engine_, so the engine's reference is bound to a channel
    // that already exists.
    std::unique_ptr<FilterChannel> channel_ = std::make_unique<FilterChannel>();
    KeyActionEngine engine_{table_, output_.device, *channel_};
};

TEST_F(EngineOverFilterTest, RemappedKeyReachesTheVirtualDevice) {
    ASSERT_TRUE(peer_.WaitForPendingKey());
    // The record bytes are usage low, usage high, page and a pressed flag, so this is a press of
    // 0x0007003B.
    ASSERT_TRUE(peer_.SendKey({0x3B, 0x00, 0x07, 0x01}));
    ASSERT_TRUE(log_->WaitForCount(1));
    // When no request is pending the release is not sent, and the test waits for the channel's
    // next request instead.
    ASSERT_TRUE(peer_.SendKey({0x3B, 0x00, 0x07, 0x00}) || peer_.WaitForPendingKey());
    ASSERT_TRUE(peer_.WaitForPendingKey());
    // The first write is a keyboard report holding only usage 0x06, the step mapped to 0x0007003B.
    EXPECT_EQ(log_->Writes()[0].bytes, KeyboardReport({0x06}));
}


TEST_F(EngineOverFilterTest, ReleaseAllLeavesNothingHeldWhileAMacroRuns) {
    ASSERT_TRUE(peer_.WaitForPendingKey());
    ASSERT_TRUE(peer_.SendKey({0x3A, 0x00, 0x07, 0x01}));
    // Three writes means the macro's steps for 0x0007003A have started reaching the device.
    ASSERT_TRUE(log_->WaitForCount(3));
    // The main window's shutdown order: ReleaseAll first, then the player stops.
    output_.device.ReleaseAll();
    engine_.StopPlayer();
    EXPECT_TRUE(log_->NothingHeld());
}

}  // namespace
