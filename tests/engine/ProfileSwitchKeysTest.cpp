// Keys pressed while a profile switch runs, with the engine wired to the switch as the main
// window wires it and the key events coming from a thread of their own, as the filter
// channel's monitor thread delivers them.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "RecordingOutput.h"
#include "engine/KeyActionEngine.h"
#include "fakes/TempFolder.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProfileSwitch.h"

namespace {

constexpr uint32_t kF5 = 0x0007003E;
constexpr uint32_t kF6 = 0x0007003F;
constexpr uint32_t kF7 = 0x00070040;
constexpr uint8_t kB = 0x05;
constexpr uint8_t kC = 0x06;
constexpr uint8_t kD = 0x07;
constexpr uint8_t kX = 0x1B;

// Work: F5 gives B, F6 toggles a macro tapping C. Game: F5 gives D, F7 gives X.
constexpr char kWorkRecords[] =
    "<?xml version=\"1.0\"?>\n"
    "<record code=\"7003e\" play=\"1\" type=\"1\" repeat=\"1\" name=\"F5\" group=\"B\">\n"
    "\t<item code=\"70005\" state=\"0\" delay=\"0\" name=\"B\" />\n"
    "</record>\n"
    "<record code=\"7003f\" play=\"4\" type=\"0\" repeat=\"1\" name=\"F6\" group=\"Tap C\">\n"
    "\t<item code=\"70006\" state=\"1\" delay=\"2\" name=\"C\" />\n"
    "\t<item code=\"70006\" state=\"0\" delay=\"2\" name=\"C\" />\n"
    "</record>\n";
constexpr char kGameRecords[] =
    "<?xml version=\"1.0\"?>\n"
    "<record code=\"7003e\" play=\"1\" type=\"1\" repeat=\"1\" name=\"F5\" group=\"D\">\n"
    "\t<item code=\"70007\" state=\"0\" delay=\"0\" name=\"D\" />\n"
    "</record>\n"
    "<record code=\"70040\" play=\"1\" type=\"1\" repeat=\"1\" name=\"F7\" group=\"X\">\n"
    "\t<item code=\"7001b\" state=\"0\" delay=\"0\" name=\"X\" />\n"
    "</record>\n";
constexpr wchar_t kWork[] = L"Profile 1";
constexpr wchar_t kGame[] = L"Game";

// Where in a switch the test's keys come.
enum class Moment { kNone, kFilesSwitching, kTablesReloaded, kListSent };

// What the main window does at each step of a switch, with the test's keys at one moment.
class EngineTarget final : public IProfileTarget {
public:
    EngineTarget(KeyActionEngine& engine, KeyRecordTable& table, std::wstring recordFile)
        : engine_(engine), table_(table), recordFile_(std::move(recordFile)) {}

    std::function<void(Moment)> atMoment = [](Moment) {};

    bool Busy() const override { return false; }
    void ReleaseKeys() override { engine_.BeginProfileSwitch(); }
    void ReloadTables() override {
        table_.Reload(recordFile_);
        atMoment(Moment::kTablesReloaded);
    }
    void SendKeyList() override {
        engine_.UpdateFilterKeys();
        atMoment(Moment::kListSent);
    }
    void HandOver() override { engine_.FinishProfileSwitch(); }
    void ShowProfile() override {}

private:
    KeyActionEngine& engine_;
    KeyRecordTable& table_;
    std::wstring recordFile_;
};

class ProfileSwitchKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::WriteText(folder_.path() / "record.xml", kWorkRecords);
        ASSERT_EQ(store_.Open(), ProfileError::kNone);
        ASSERT_EQ(store_.Add(kGame), ProfileError::kNone);
        fakes::WriteText(store_.FolderOf(kGame) / "record.xml", kGameRecords);
        ASSERT_TRUE(table_.Load(folder_.PathOf("record.xml")));
    }

    // Delivered on a thread of its own, as the monitor thread delivers key events.
    void Deliver(uint32_t code, bool pressed) {
        std::thread([&] { engine_.OnFilterKeyEvent(code >> 16, code & 0xFFFF, pressed); }).join();
    }
    void Tap(uint32_t code) {
        Deliver(code, true);
        Deliver(code, false);
    }
    ProfileError SwitchTo(const std::wstring& name) {
        return SwitchProfile(store_, target_, name, ProfileStore::Reason::kByHand);
    }

    fakes::TempFolder folder_;
    ProfileStore store_{folder_.path().wstring()};
    RecordingOutput output_;
    std::shared_ptr<WriteLog> log_ = output_.log;
    KeyRecordTable table_;
    FilterChannel channel_;
    KeyActionEngine engine_{table_, output_.device, channel_};
    EngineTarget target_{engine_, table_, folder_.PathOf("record.xml")};
};

struct MomentCase {
    const char* name;
    Moment moment;
};

class KeysDuringASwitchTest : public ProfileSwitchKeysTest,
                              public ::testing::WithParamInterface<MomentCase> {};

// Until the switch hands over, the filter driver withholds the old profile's keys and no
// others, so keys act under the old profile; what they started ends at the hand-over.
TEST_P(KeysDuringASwitchTest, ActUnderTheOldProfileAndNothingTheyStartedOutlivesIt) {
    const Moment moment = GetParam().moment;
    bool tapped = false;
    const auto keys = [&](Moment now) {
        if (now != moment || tapped) {
            return;
        }
        tapped = true;
        Tap(kF6);            // the old profile's toggled macro
        Tap(kF7);            // the new profile's key: the system had it under the old list
        Deliver(kF5, true);  // held across the hand-over
    };
    store_.SetStepHookForTesting([&] { keys(Moment::kFilesSwitching); });
    target_.atMoment = keys;

    ASSERT_EQ(SwitchTo(kGame), ProfileError::kNone);
    ASSERT_TRUE(tapped);
    EXPECT_FALSE(engine_.PlayerRunning()) << "the old profile's macro plays on";
    EXPECT_TRUE(log_->NothingHeld());
    EXPECT_FALSE(log_->EverHeld(kX)) << "a key the system had also acted";
    EXPECT_FALSE(log_->EverHeld(kD)) << "a key acted under both profiles";

    // The held key's release presses nothing; the new profile acts from now on.
    Deliver(kF5, false);
    Tap(kF6);
    Tap(kF5);
    EXPECT_FALSE(engine_.PlayerRunning());
    EXPECT_TRUE(log_->EverHeld(kD));
    EXPECT_TRUE(log_->NothingHeld());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KeysDuringASwitchTest,
    ::testing::Values(MomentCase{"WhileTheFilesSwitch", Moment::kFilesSwitching},
                      MomentCase{"AfterTheTablesReloaded", Moment::kTablesReloaded},
                      MomentCase{"AfterTheNewListWasSent", Moment::kListSent}),
    [](const auto& info) { return std::string(info.param.name); });

// The toggled key tapped without a pause from the monitor thread as a switch begins, up to its
// first step on disk: whatever the key events were doing then, nothing plays once the switch
// is done.
TEST_F(ProfileSwitchKeysTest, MacroTappedAllThroughASwitchNeverOutlivesItsProfile) {
    int survived = 0;
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> typing{true};
        std::atomic<int> taps{0};
        std::thread monitor([&] {
            while (typing) {
                const std::size_t writes = log_->Count();
                engine_.OnFilterKeyEvent(kF6 >> 16, kF6 & 0xFFFF, true);
                engine_.OnFilterKeyEvent(kF6 >> 16, kF6 & 0xFFFF, false);
                ++taps;
                // As fast as a hand: a macro this tap started gets going before the next.
                while (engine_.PlayerRunning() && log_->Count() == writes) {
                    std::this_thread::yield();
                }
            }
        });
        store_.SetStepHookForTesting([&] {
            if (!monitor.joinable()) {
                return;
            }
            // At least one tap inside the switch, however slowly the thread got going.
            for (const int before = taps; taps < before + 2;) {
                std::this_thread::yield();
            }
            typing = false;
            monitor.join();
        });
        ASSERT_EQ(SwitchTo(kGame), ProfileError::kNone);
        survived += engine_.PlayerRunning();
        store_.SetStepHookForTesting({});
        engine_.StopPlayer();
        ASSERT_EQ(SwitchTo(kWork), ProfileError::kNone);
    }
    EXPECT_EQ(survived, 0) << "switches after which the old profile's macro played on";
    EXPECT_TRUE(log_->NothingHeld());
}

}  // namespace
