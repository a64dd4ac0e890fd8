#include "sim/ControlCommands.h"

#include <gtest/gtest.h>

#include "sim/ControlClient.h"

namespace sim {
namespace {

// Every call is recorded, so a test can compare the keys and fault strings with what a command
// should have caused. plugged starts true, so key commands work until "unplug" is sent.
class FakeSim : public ISimControl {
public:
    bool KeyboardPlugged() const override { return plugged; }
    void InjectKey(uint32_t code, bool pressed) override { keys.emplace_back(code, pressed); }
    bool PlugKeyboard() override { return plugged = true; }
    void UnplugKeyboard() override { plugged = false; }
    KeyboardControl& keyboardControl() override { return keyboard; }
    const SimLog& log() const override { return simLog; }
    // The "diverted" test expects this one record printed as key A, code 0x70004 and flags 0x2, so
    // the first two fields end up as that single code.
    std::vector<FilterKeyRecord> DivertedKeys() const override { return {{0x04, 0x07, 0x02}}; }
    void DropFilterClients() override { faults.push_back("drop"); }
    bool PlugOtherDevice() override {
        faults.push_back("other");
        return true;
    }
    // The millisecond count is kept in the string, so the test can see that "stall-virtual 1500"
    // arrived as 1500.
    void StallVirtualDevice(std::chrono::milliseconds ms) override {
        faults.push_back("stall " + std::to_string(ms.count()));
    }

    bool plugged = true;
    std::vector<std::string> faults;
    std::vector<std::pair<uint32_t, bool>> keys;
    SimLog simLog;
    // Declared after simLog, so simLog already exists when keyboard is built with a reference to
    // it; the reset callback does nothing because no test here checks resets.
    KeyboardControl keyboard{simLog, 1, [] {}};
};

struct CommandCase {
    const char* line;
    const char* lastLine;  // the status line
};

class ControlCommandTest : public testing::TestWithParam<CommandCase> {};

// Only the last line is compared, because some commands put data lines before the status.
TEST_P(ControlCommandTest, AnswersWithAStatusLine) {
    FakeSim sim;
    const auto answer = ExecuteControlCommand(sim, GetParam().line);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer.back(), GetParam().lastLine) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ControlCommandTest,
    testing::Values(
        CommandCase{"status", "{\"ok\":true}"}, CommandCase{"  tap   A  \r", "{\"ok\":true}"},
        CommandCase{"read system 12", "{\"ok\":true}"},
        CommandCase{"", "{\"ok\":false,\"error\":\"unknown command: \"}"},
        CommandCase{"jump A", "{\"ok\":false,\"error\":\"unknown command: jump\"}"},
        CommandCase{"press", "{\"ok\":false,\"error\":\"unknown key: \"}"},
        CommandCase{"tap Hyper", "{\"ok\":false,\"error\":\"unknown key: Hyper\"}"},
        CommandCase{"read nowhere", "{\"ok\":false,\"error\":\"unknown channel: nowhere\"}"},
        CommandCase{"read system -1", "{\"ok\":false,\"error\":\"bad sequence number\"}"},
        CommandCase{"firmware 1",
                    "{\"ok\":false,\"error\":\"bad version (MAJOR.MINOR, each 0-255)\"}"},
        CommandCase{"firmware 256.0",
                    "{\"ok\":false,\"error\":\"bad version (MAJOR.MINOR, each 0-255)\"}"},
        CommandCase{"drop-filter", "{\"ok\":true}"},
        CommandCase{"plug-other", "{\"ok\":true}"},
        CommandCase{"stall-virtual 1500", "{\"ok\":true}"},
        CommandCase{"stall-virtual", "{\"ok\":false,\"error\":\"bad stall (milliseconds, at most 60000)\"}"},
        CommandCase{"stall-virtual 60001",
                    "{\"ok\":false,\"error\":\"bad stall (milliseconds, at most 60000)\"}"},
        CommandCase{"firmware \"quote\\",
                    "{\"ok\":false,\"error\":\"bad version (MAJOR.MINOR, "
                    "each 0-255)\"}"},
        // Bytes that are not UTF-8 are escaped, so the answer stays JSON; UTF-8 passes.
        CommandCase{"lim\x97 \xc3\xa9\xe2\x82",
                    "{\"ok\":false,\"error\":\"unknown command: "
                    "lim\\u0097\"}"},
        CommandCase{"tap \xc3\xa9\xed\xa0\x80\xf4\x90\x80\x80",
                    "{\"ok\":false,\"error\":\"unknown key: \xc3\xa9\\u00ed\\u00a0\\u0080"
                    "\\u00f4\\u0090\\u0080\\u0080\"}"}));

// The order of faults shows that each command reaches its own hook exactly once, in the order
// sent.
TEST(ControlCommandsTest, FaultCommandsReachTheSimulator) {
    FakeSim sim;
    ExecuteControlCommand(sim, "drop-filter");
    ExecuteControlCommand(sim, "plug-other");
    ExecuteControlCommand(sim, "stall-virtual 1500");
    EXPECT_EQ(sim.faults, (std::vector<std::string>{"drop", "other", "stall 1500"}));
}

// A two-word name such as "left shift" is read as one key, and a hex code is accepted as well. tap
// records a press and then a release, while press records only the press.
TEST(ControlCommandsTest, TapPressesThenReleasesTheNamedKey) {
    FakeSim sim;
    ExecuteControlCommand(sim, "tap left shift");
    ExecuteControlCommand(sim, "press 0xc00e9");
    const std::vector<std::pair<uint32_t, bool>> expected = {
        {0x700E1, true}, {0x700E1, false}, {0xC00E9, true}};
    EXPECT_EQ(sim.keys, expected);
}

// After unplug, tap is refused and no key is injected; plug then succeeds again.
TEST(ControlCommandsTest, KeysNeedAPluggedKeyboard) {
    FakeSim sim;
    ExecuteControlCommand(sim, "unplug");
    const auto answer = ExecuteControlCommand(sim, "tap A");
    EXPECT_EQ(answer.back(), "{\"ok\":false,\"error\":\"the keyboard is unplugged\"}");
    EXPECT_TRUE(sim.keys.empty());
    EXPECT_TRUE(Succeeded(ExecuteControlCommand(sim, "plug")));
}

// firmware sets the version that status reports as "2.10". The data line comes first, ahead of the
// status line.
TEST(ControlCommandsTest, FirmwareAndStatusAndDiverted) {
    FakeSim sim;
    ExecuteControlCommand(sim, "firmware 2.10");
    EXPECT_EQ(ExecuteControlCommand(sim, "status").front(),
              "{\"plugged\":true,\"firmware\":\"2.10\"}");
    EXPECT_EQ(ExecuteControlCommand(sim, "diverted").front(),
              "{\"key\":\"A\",\"code\":\"0x70004\",\"flags\":\"0x2\"}");
}

// The three system records get sequence numbers 1 to 3, and "read system 1" returns only those
// above 1. So the answer is seq 2, seq 3 and the status line, with no record from the virtual
// channel.
TEST(ControlCommandsTest, ReadGivesTheRecordsAfterASequenceNumber) {
    FakeSim sim;
    for (int i = 0; i < 3; ++i) {
        sim.simLog.Add(Channel::kSystem, JsonObject().AddInt("i", i));
    }
    sim.simLog.Add(Channel::kVirtual, JsonObject().AddInt("i", 9));
    const auto answer = ExecuteControlCommand(sim, "read system 1");
    ASSERT_EQ(answer.size(), 3u);
    EXPECT_NE(answer[0].find("\"seq\":2,"), std::string::npos);
    EXPECT_NE(answer[1].find("\"seq\":3,"), std::string::npos);
}

TEST(SimLogTest, KeepsTheNewestRecordsOfEachChannel) {
    SimLog log;
    log.Add(Channel::kFilter, JsonObject().AddString("text", "say \"hi\"\n"));
    for (std::size_t i = 0; i < SimLog::kMaxRecords + 5; ++i) {
        log.Add(Channel::kSystem, JsonObject());
    }
    const auto system = log.Read(Channel::kSystem, 0);
    ASSERT_EQ(system.size(), SimLog::kMaxRecords);
    EXPECT_EQ(system.front().rfind("{\"seq\":7,", 0), 0u);
    const auto filter = log.Read(Channel::kFilter, 0);
    ASSERT_EQ(filter.size(), 1u);
    EXPECT_NE(filter[0].find("\"text\":\"say \\\"hi\\\"\\u000a\""), std::string::npos);
}

}  // namespace
}  // namespace sim
