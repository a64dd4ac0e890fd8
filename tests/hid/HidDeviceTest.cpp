/*
 * Tests HidDevice's opening, closing and transfers against the fake platform. Opening by path
 * makes two opens: one with the caller's mode, kept as the device handle, and one that reads the
 * caps and is then closed. A new Open closes any previous handle first. Write trims the report to
 * the collection's output report length and returns the bytes written, tracing each step, while
 * feature reports go out and come back as eight bytes. A device that was never opened, was closed
 * or failed to open refuses every transfer without reaching the platform.
 */
#include "hid/HidDevice.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "hid/HidFixture.h"

namespace {

using fakes::FakeWriteResult;
using fakes::HidCall;

// Eight bytes whose first byte, 0x07, is the key the fake uses to look up scripted feature
// answers.
constexpr uint8_t kReport[8] = {0x07, 0xFF, 0xFF, 0x05, 0x04, 0x03, 0x02, 0x01};

platform::HidCaps CapsWithOutputLength(uint16_t length) {
    // Caps with usage 0x01 on page 0xFF00 and the given output report length; only that length
    // varies between tests.
    return platform::HidCaps{0x01, 0xFF00, 0, length, 8};
}

class HidDeviceTest : public HidFixture {
protected:
    std::wstring AddKeyboard(platform::HidCaps caps = CapsWithOutputLength(8), int mi = 1,
                             int col = 2) {
        fakes::FakeHidInterface keyboard = fakes::MakeHidInterface(0x1A2C, 0x0E24, mi, col, caps);
        hid_.AddInterface(keyboard);
        return keyboard.path;
    }

    // The handle as the write's first trace shows it in hexadecimal, printed the way "%d" does.
    std::string TracedHandleAsDecimal() const {
        const auto lines = traces_.Lines();
        const std::string marker = "handle=";
        const std::size_t at = lines.empty() ? std::string::npos : lines[0].find(marker);
        if (at == std::string::npos) {
            // With no first trace or no marker there is nothing to parse, and "?" makes any
            // comparison built from it fail instead of throwing.
            return "?";
        }
        // Reads up to eight hex digits after the marker as unsigned, then casts to signed so it
        // prints the way "%d" does. For example, ffffffff becomes 4294967295 and then -1.
        const auto value =
            static_cast<uint32_t>(std::stoul(lines[0].substr(at + marker.size(), 8), nullptr, 16));
        return std::to_string(static_cast<int32_t>(value));
    }

    // Clears calls and traces after opening, so a test sees only what its own transfers do.
    bool OpenKeyboard(HidDevice& device, const std::wstring& path) {
        const bool opened = device.Open(path, HidDevice::kDefaultOpenMode);
        hid_.ClearCalls();
        traces_.Clear();
        return opened;
    }
};

TEST_F(HidDeviceTest, OpenByPathUsesTheModeAndReadsCapsThroughAnAccessFreeOpen) {
    const std::wstring path = AddKeyboard(CapsWithOutputLength(5));
    HidDevice device;
    ASSERT_TRUE(device.Open(path, HidDevice::kDefaultOpenMode));
    EXPECT_TRUE(device.IsOpen());
    const auto opens = hid_.Calls(HidCall::kOpen);
    ASSERT_EQ(opens.size(), 2u);
    // The first open carries the requested mode; the second, which reads the caps, carries only
    // 0x3.
    EXPECT_EQ(opens[0].openMode, 0xC0000003u);
    EXPECT_EQ(opens[1].openMode, 0x3u);
    EXPECT_EQ(device.caps().outputReportByteLength, 5);
    EXPECT_EQ(device.caps().usagePage, 0xFF00);
    EXPECT_EQ(CountCalls(HidCall::kCloseHandle, path), 1u);  // the capabilities handle only
}

TEST_F(HidDeviceTest, FailedOpenLeavesADeviceWhoseTransfersFailWithoutThePlatform) {
    fakes::FakeHidInterface broken = fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 2);
    broken.openFails = true;
    hid_.AddInterface(broken);
    HidDevice device;
    EXPECT_FALSE(device.Open(broken.path, HidDevice::kDefaultOpenMode));
    EXPECT_FALSE(device.IsOpen());
    // A failed open traces the handle it got, printed as ffffffff.
    EXPECT_TRUE(traces_.Contains("open dev: ffffffff\n"));

    hid_.ClearCalls();
    uint8_t buffer[8] = {0x07};
    // Every transfer on the failed device fails without a platform call. Write still traces an
    // error line with that same handle and a written length of 0.
    EXPECT_EQ(device.Write(kReport), 0);
    EXPECT_FALSE(device.GetFeature(buffer));
    EXPECT_FALSE(device.SetFeature(kReport));
    EXPECT_TRUE(hid_.Calls().empty());
    EXPECT_TRUE(traces_.Contains("写文件错误(ffffffff,9)\n"));
    EXPECT_TRUE(traces_.Contains("已写长度为 0\n"));
}

TEST_F(HidDeviceTest, CapsThatCannotBeReadKeepThoseOfThePreviousOpen) {
    const std::wstring first = AddKeyboard(CapsWithOutputLength(5), 1, 2);
    fakes::FakeHidInterface second = fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 3);
    // With no caps to read on the second interface, Open still succeeds and the caps of the first
    // open remain.
    second.caps.reset();
    hid_.AddInterface(second);
    HidDevice device;
    ASSERT_TRUE(device.Open(first, HidDevice::kDefaultOpenMode));
    ASSERT_TRUE(device.Open(second.path, HidDevice::kDefaultOpenMode));
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(device.caps().outputReportByteLength, 5);
}

TEST_F(HidDeviceTest, SecondOpenClosesThePreviousHandleFirst) {
    const std::wstring first = AddKeyboard(CapsWithOutputLength(8), 1, 2);
    const std::wstring second = AddKeyboard(CapsWithOutputLength(8), 1, 3);
    HidDevice device;
    ASSERT_TRUE(OpenKeyboard(device, first));
    ASSERT_TRUE(device.Open(second, HidDevice::kDefaultOpenMode));
    const auto calls = hid_.Calls();
    ASSERT_GE(calls.size(), 2u);
    // The close of the first handle comes before the open of the second in the call order.
    EXPECT_EQ(calls[0].kind, HidCall::kCloseHandle);
    EXPECT_EQ(calls[0].path, first);
    EXPECT_EQ(calls[1].kind, HidCall::kOpen);
    EXPECT_EQ(calls[1].path, second);
}

// before puts the device in a state; open says whether it must still be open after the refused
// empty-path Open.
struct EmptyPathCase {
    const char* name;
    std::function<void(HidDevice&, const std::wstring& keyboard)> before;
    bool open;
};

class HidDeviceEmptyPathTest : public HidDeviceTest,
                               public ::testing::WithParamInterface<EmptyPathCase> {};

TEST_P(HidDeviceEmptyPathTest, IsRefusedWithoutTouchingTheDevice) {
    const std::wstring path = AddKeyboard();
    HidDevice device;
    GetParam().before(device, path);
    hid_.ClearCalls();
    traces_.Clear();
    // An empty path is refused before anything else. It neither closes an open handle nor traces,
    // and an open device keeps working, as the SetFeature check shows.
    EXPECT_FALSE(device.Open(L"", HidDevice::kDefaultOpenMode));
    EXPECT_EQ(device.IsOpen(), GetParam().open);
    EXPECT_TRUE(hid_.Calls().empty());
    EXPECT_TRUE(traces_.Lines().empty());
    EXPECT_EQ(device.SetFeature(kReport), GetParam().open);
}

INSTANTIATE_TEST_SUITE_P(
    States, HidDeviceEmptyPathTest,
    ::testing::Values(EmptyPathCase{"neverOpened", [](HidDevice&, const std::wstring&) {}, false},
                      EmptyPathCase{"open",
                                    [](HidDevice& d, const std::wstring& p) {
                                        d.Open(p, HidDevice::kDefaultOpenMode);
                                    },
                                    true},
                      EmptyPathCase{"closed",
                                    [](HidDevice& d, const std::wstring& p) {
                                        d.Open(p, HidDevice::kDefaultOpenMode);
                                        d.Close();
                                    },
                                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HidDeviceTest, NeverOpenedDeviceMakesNoPlatformCall) {
    AddKeyboard();
    HidDevice device;
    uint8_t buffer[8] = {0x07};
    EXPECT_EQ(device.Write(kReport), 0);
    EXPECT_FALSE(device.GetFeature(buffer));
    EXPECT_FALSE(device.SetFeature(kReport));
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_TRUE(hid_.Calls().empty());
    EXPECT_TRUE(traces_.Lines().empty());
}

// The second Close makes no call, and SetFeature after Close fails without one either.
TEST_F(HidDeviceTest, CloseClosesOnceAndASecondCloseDoesNothing) {
    const std::wstring path = AddKeyboard();
    HidDevice device;
    ASSERT_TRUE(OpenKeyboard(device, path));
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(hid_.Calls().size(), 1u);
    EXPECT_EQ(CountCalls(HidCall::kCloseHandle, path), 1u);
    device.Close();
    EXPECT_EQ(hid_.Calls().size(), 1u);
    EXPECT_EQ(device.SetFeature(kReport), false);
    EXPECT_EQ(hid_.Calls().size(), 1u);
}

// written is both Write's return and the number of report bytes sent when the collection's output
// length is outputLength.
struct TruncationCase {
    uint16_t outputLength;
    int written;
};

class HidDeviceWriteLengthTest : public HidDeviceTest,
                                 public ::testing::WithParamInterface<TruncationCase> {};

TEST_P(HidDeviceWriteLengthTest, WritesAtMostTheCollectionsOutputLength) {
    const std::wstring path = AddKeyboard(CapsWithOutputLength(GetParam().outputLength));
    HidDevice device;
    ASSERT_TRUE(OpenKeyboard(device, path));
    EXPECT_EQ(device.Write(kReport), GetParam().written);
    const auto writes = hid_.Calls(HidCall::kWrite);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].data, std::vector<uint8_t>(kReport, kReport + GetParam().written));
    // Every write in these cases uses a 3000 ms timeout.
    EXPECT_EQ(writes[0].timeoutMs, 3000);
}

// A length of 5 sends the first 5 of 8 bytes, and 1 sends just the report ID byte. A length of 0
// leaves the report whole, and 65, longer than the report, still sends 8.
INSTANTIATE_TEST_SUITE_P(Lengths, HidDeviceWriteLengthTest,
                         ::testing::Values(TruncationCase{5, 5}, TruncationCase{0, 8},
                                           TruncationCase{1, 1}, TruncationCase{8, 8},
                                           TruncationCase{65, 8}));

// scripted is what the fake's write reports, result is Write's return, and the two flags say which
// trace lines must appear.
struct WriteOutcomeCase {
    const char* name;
    FakeWriteResult scripted;
    int result;
    bool timeoutTraced;
    bool successTraced;
};

class HidDeviceWriteOutcomeTest : public HidDeviceTest,
                                  public ::testing::WithParamInterface<WriteOutcomeCase> {};

TEST_P(HidDeviceWriteOutcomeTest, ReportsWhatTheWriteDid) {
    const std::wstring path = AddKeyboard();
    // Queues the scripted outcome for the next write to this interface.
    hid_.Update(path, [](auto& script) { script.writeResults.push_back(GetParam().scripted); });
    HidDevice device;
    ASSERT_TRUE(OpenKeyboard(device, path));
    EXPECT_EQ(device.Write(kReport), GetParam().result);
    EXPECT_EQ(traces_.Contains("超时索引错误\n"), GetParam().timeoutTraced);
    EXPECT_EQ(traces_.Contains("asynchronous write succeed : " + TracedHandleAsDecimal() + "\n"),
              GetParam().successTraced);
    const auto lines = traces_.Lines();
    // A line beginning 写文件错误( appears exactly when the success line does not.
    EXPECT_EQ(
        std::any_of(lines.begin(), lines.end(),
                    [](const std::string& line) { return line.rfind("写文件错误(", 0) == 0; }),
        !GetParam().successTraced);
    EXPECT_TRUE(traces_.Contains("已写长度为 " + std::to_string(GetParam().result) + "\n"));
    EXPECT_TRUE(device.IsOpen());
}

// A claim of 100 bytes is capped at the 8 sent. A time-out and EAGAIN both give 0 with the trace
// that timeoutTraced checks, while EIO and ENODEV give 0 without it. The device stays open in
// every case.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, HidDeviceWriteOutcomeTest,
    ::testing::Values(
        WriteOutcomeCase{"whole", FakeWriteResult::Written(8), 8, false, true},
        WriteOutcomeCase{"short", FakeWriteResult::Written(3), 3, false, true},
        WriteOutcomeCase{"claimsMore", FakeWriteResult::Written(100), 8, false, true},
        WriteOutcomeCase{"timedOut", FakeWriteResult::TimedOut(), 0, true, false},
        WriteOutcomeCase{"noRoomInTime", FakeWriteResult::Failed(EAGAIN), 0, true, false},
        WriteOutcomeCase{"failed", FakeWriteResult::Failed(EIO), 0, false, false},
        WriteOutcomeCase{"unplugged", FakeWriteResult::Failed(ENODEV), 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With output length 5, Write traces exactly four lines. The first carries the handle, len=8 and
// the timeout on entry, the second the trimmed length 5, the third the success line with the
// handle in decimal, and the last the written length.
TEST_F(HidDeviceTest, WriteTracesTheLengthsOnTheWay) {
    const std::wstring path = AddKeyboard(CapsWithOutputLength(5));
    HidDevice device;
    ASSERT_TRUE(OpenKeyboard(device, path));
    device.Write(kReport);
    const auto lines = traces_.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("写(异步)USB设备 handle=", 0), 0u);
    EXPECT_NE(lines[0].find(", len=8, timeout=3000\n"), std::string::npos);
    EXPECT_EQ(lines[1], "正在写入... 5\n");
    EXPECT_EQ(lines[2], "asynchronous write succeed : " + TracedHandleAsDecimal() + "\n");
    EXPECT_EQ(lines[3], "已写长度为 5\n");
}

// A null buffer is refused by each transfer before any platform call.
TEST_F(HidDeviceTest, AbsentBufferIsRefusedWithoutAPlatformCall) {
    const std::wstring path = AddKeyboard();
    HidDevice device;
    ASSERT_TRUE(OpenKeyboard(device, path));
    EXPECT_EQ(device.Write(nullptr), 0);
    EXPECT_FALSE(device.GetFeature(nullptr));
    EXPECT_FALSE(device.SetFeature(nullptr));
    EXPECT_TRUE(hid_.Calls().empty());
}

// Even with a feature length of 65 in the caps, SetFeature sends exactly 8 bytes and GetFeature
// fills 8. A report ID the fake has no answer for, such as 0x09, fails, and so does a SetFeature
// the fake refuses.
TEST_F(HidDeviceTest, FeatureReportsAreAlwaysEightBytes) {
    platform::HidCaps caps = CapsWithOutputLength(8);
    caps.featureReportByteLength = 65;
    const std::wstring path = AddKeyboard(caps);
    const std::vector<uint8_t> answer = {0x07, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    hid_.Update(path, [&](auto& script) { script.featureAnswers[0x07] = answer; });
    HidDevice device;
    ASSERT_TRUE(OpenKeyboard(device, path));

    EXPECT_TRUE(device.SetFeature(kReport));
    uint8_t buffer[8] = {0x07};
    EXPECT_TRUE(device.GetFeature(buffer));
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), answer);
    const auto sets = hid_.Calls(HidCall::kSetFeature);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].data, std::vector<uint8_t>(kReport, kReport + 8));

    uint8_t unknown[8] = {0x09};
    EXPECT_FALSE(device.GetFeature(unknown));
    hid_.Update(path, [](auto& script) { script.setFeatureFails = true; });
    EXPECT_FALSE(device.SetFeature(kReport));
}

// Removing the interface does not close the device; only its transfers begin to fail.
TEST_F(HidDeviceTest, UnpluggedDeviceStaysOpenButItsTransfersFail) {
    const std::wstring path = AddKeyboard();
    HidDevice device;
    ASSERT_TRUE(OpenKeyboard(device, path));
    hid_.RemoveInterface(path);
    EXPECT_TRUE(device.IsOpen());
    EXPECT_FALSE(device.SetFeature(kReport));
    EXPECT_EQ(device.Write(kReport), 0);
}

}  // namespace
