// Clients that break the protocols: the simulator drops or refuses them and goes on serving
// everybody else.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "SimFixture.h"
#include "engine/FilterDevice.h"
#include "platform/FilterProtocol.h"
#include "platform/FrameCodec.h"
#include "platform/linux/SocketHidHandle.h"
#include "platform/linux/UnixSocket.h"

namespace sim::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Sends what the peer takes within a moment; a peer that hangs up midway is one of the
// expected outcomes.
void SendAll(int fd, const Bytes& bytes) {
    platform::SendAll(fd, bytes, platform::Deadline::After(2000));
}

// Keeps sending `chunk` without ever reading, until the peer hangs up (true) or a generous
// bound passes (false). How much it takes depends on how fast the peer is.
bool FloodUntilDropped(int fd, const Bytes& chunk) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        const ssize_t sent = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EPIPE || errno == ECONNRESET)) {
            return true;
        }
        if (sent < 0) {
            pollfd polled{fd, POLLOUT, 0};
            poll(&polled, 1, 100);
        }
    }
    return false;
}

// True once the peer closed the connection; everything it sent before is read and dropped.
bool DroppedByPeer(int fd) {
    return WaitFor([fd] {
        pollfd polled{fd, POLLIN, 0};
        if (poll(&polled, 1, 0) <= 0) {
            return false;
        }
        uint8_t buffer[4096];
        const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno == ECONNRESET);  // reset: it left data unread
    });
}

// Whether the peer has closed by now; answers waiting on the connection are read and dropped.
bool ClosedByPeerNow(int fd) {
    uint8_t buffer[4096];
    ssize_t got;
    while ((got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
    }
    return got == 0;
}

Bytes Frame(const Bytes& body) {
    return platform::EncodeFrame(body);
}

Bytes RequestBody(uint32_t id, uint32_t code, uint32_t claimedInput, const Bytes& input,
                  uint32_t capacity) {
    Bytes body;
    platform::PutU8(body, filterproto::kRequest);
    platform::PutU32(body, id);
    platform::PutU32(body, code);
    platform::PutU32(body, claimedInput);
    platform::PutU32(body, capacity);
    platform::PutBytes(body, input.data(), input.size());
    return body;
}

Bytes Repeated(const Bytes& one, int times) {
    Bytes all;
    for (int i = 0; i < times; ++i) {
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

enum class Outcome { kDropped, kKeptOpen, kVanishes, kFloodDropped };

struct HostileCase {
    const char* name;
    const char* socket;  // relative to the simulator's folder
    Bytes bytes;
    Outcome outcome;
};

const Bytes kAbsurdLength = {0xFF, 0xFF, 0xFF, 0xFF, 0x01};
const Bytes kGarbage = {0x13, 0x37, 0xBE, 0xEF, 0x00, 0x42, 0x99, 0x01, 0x02, 0x03};

std::vector<HostileCase> Cases() {
    const Bytes nextKey = Frame(RequestBody(1, filterproto::kNextKeyEvent, 0, {}, 4));
    return {
        {"FilterGarbage", "vhidflt", kGarbage, Outcome::kDropped},
        {"FilterAbsurdLength", "vhidflt", kAbsurdLength, Outcome::kDropped},
        {"FilterEmptyFrame", "vhidflt", Frame({}), Outcome::kDropped},
        {"FilterUnknownKind", "vhidflt", Frame({0x77, 1, 0, 0, 0}), Outcome::kDropped},
        {"FilterAnswerFromClient", "vhidflt", Frame({filterproto::kAnswer, 1, 0, 0, 0, 0}),
         Outcome::kDropped},
        {"FilterCancelWithTrailingBytes", "vhidflt", Frame({filterproto::kCancel, 1, 0, 0, 0, 9}),
         Outcome::kDropped},
        {"FilterTruncatedRequest", "vhidflt", Frame({filterproto::kRequest, 1, 0, 0, 0, 0x44}),
         Outcome::kKeptOpen},
        {"FilterInputLongerThanFrame", "vhidflt",
         Frame(RequestBody(2, filterproto::kSetDivertedKeys, 0xFFFFFFF0, {1, 2, 3, 4}, 0)),
         Outcome::kKeptOpen},
        {"FilterHugeCapacity", "vhidflt",
         Frame(RequestBody(3, filterproto::kStartMonitorFirst, 0, {}, 0xFFFFFFFF)),
         Outcome::kKeptOpen},
        {"FilterHalfAFrameThenGone", "vhidflt", Bytes(nextKey.begin(), nextKey.begin() + 7),
         Outcome::kVanishes},
        {"FilterPendingRequestThenGone", "vhidflt", nextKey, Outcome::kVanishes},
        {"FilterFloodWithoutReading", "vhidflt",
         Repeated(Frame(RequestBody(4, 0x1234, 0, {}, 0)), 1000), Outcome::kFloodDropped},
        {"ControlEndlessLine", "control", Bytes(64 * 1024, 'x'), Outcome::kDropped},
        {"ControlBinaryLines",
         "control",
         {0x00, 0xFF, '\n', 0x01, ' ', '\n', '\n'},
         Outcome::kKeptOpen},
        {"ControlCommandThenGone",
         "control",
         {'s', 't', 'a', 't', 'u', 's', '\n'},
         Outcome::kVanishes},
        {"KeyboardAbsurdLength", "hid/keyboard-if1.sock", kAbsurdLength, Outcome::kDropped},
        {"KeyboardHugeFeatureReport", "hid/keyboard-if1.sock",
         [] {
             Bytes body(platform::kMaxFrameBody, 0x07);
             body[0] = 3;  // set feature, far longer than any report of the keyboard
             return Frame(body);
         }(),
         Outcome::kKeptOpen},
        {"VirtualDeviceGarbageThenGone", "hid/vhidev.sock", kGarbage, Outcome::kVanishes},
    };
}

class HostileClientTest : public ::testing::TestWithParam<HostileCase> {
protected:
    // The simulator still serves: the control socket answers, the filter driver completes
    // a request, the keyboard answers its version.
    void ExpectStillServing() {
        EXPECT_TRUE(Succeeded(sim_.Control("status")));
        FilterDevice device;
        device.Open();
        EXPECT_TRUE(device.Call(filterproto::kStartMonitorFirst, nullptr, 0, 0));
        const auto keyboard = platform::OpenSocketHid(sim_.HidSocket("keyboard-if1.sock"), 1);
        ASSERT_TRUE(keyboard);
        uint8_t report[8] = {0x07, 0xF1};
        EXPECT_TRUE(keyboard->SetFeature(report, 8));
        EXPECT_TRUE(keyboard->GetFeature(report, 8));
        EXPECT_EQ(report[1], 1);
    }

    RunningSimulator sim_;
};

TEST_P(HostileClientTest, NeverCrashesOrWedgesTheSimulator) {
    ASSERT_TRUE(sim_.started());
    const HostileCase& hostile = GetParam();
    platform::UniqueFd connection = platform::ConnectUnixSocket(sim_.root() + "/" + hostile.socket);
    ASSERT_TRUE(connection.valid());
    const int fd = connection.get();
    if (hostile.outcome == Outcome::kFloodDropped) {
        EXPECT_TRUE(FloodUntilDropped(fd, hostile.bytes));
    } else {
        SendAll(fd, hostile.bytes);
    }
    switch (hostile.outcome) {
        case Outcome::kDropped:
            EXPECT_TRUE(DroppedByPeer(fd));
            break;
        case Outcome::kKeptOpen:
            ExpectStillServing();
            EXPECT_FALSE(ClosedByPeerNow(fd));
            break;
        case Outcome::kVanishes:
        case Outcome::kFloodDropped:
            break;
    }
    connection.Reset();
    ExpectStillServing();
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileClientTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileClientLimitTest, TooManyConnectionsAreRefusedWithoutHarmToTheOthers) {
    RunningSimulator sim;
    ASSERT_TRUE(sim.started());
    std::vector<platform::UniqueFd> connections;
    for (std::size_t i = 0; i < UnixServer::kMaxConnections + 8; ++i) {
        connections.push_back(
            platform::ConnectUnixSocket(sim.root() + "/" + filterproto::kSocketName));
    }
    EXPECT_TRUE(DroppedByPeer(connections.back().get()));
    connections.clear();
    // Once the simulator has seen them go, there is room again.
    EXPECT_TRUE(WaitFor([] {
        FilterDevice device;
        device.Open();
        return device.Call(filterproto::kStartMonitorFirst, nullptr, 0, 0).has_value();
    }));
}

std::optional<sockaddr_un> AddressOf(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// Runs in a forked child as user `nobody`: 0 when the simulator hung up on it, 1 when it
// kept the connection, 2 when it could not even connect. It sends nothing: a hang-up with
// unread data would come as a reset instead of an end of stream.
[[noreturn]] void ConnectAsNobody(const sockaddr_un& address) {
    constexpr uid_t kNobody = 65534;
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        _exit(3);
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        _exit(2);
    }
    pollfd polled{fd, POLLIN, 0};
    char byte;
    _exit(poll(&polled, 1, 10000) == 1 && recv(fd, &byte, 1, 0) == 0 ? 0 : 1);
}

TEST(PeerCredentialsTest, DriverSocketsArePrivateAndTurnOtherUsersAway) {
    RunningSimulator sim;
    ASSERT_TRUE(sim.started());
    for (const char* name : {filterproto::kSocketName, Simulator::kControlSocketName}) {
        const std::string path = sim.root() + "/" + name;
        struct stat status;
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
    }
    if (getuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    // Open the doors the file modes keep shut, to reach the credential check behind them.
    ASSERT_EQ(chmod(sim.root().c_str(), 0755), 0);
    for (const char* name : {filterproto::kSocketName, Simulator::kControlSocketName}) {
        const std::string path = sim.root() + "/" + name;
        ASSERT_EQ(chmod(path.c_str(), 0666), 0);
        const std::optional<sockaddr_un> address = AddressOf(path);
        ASSERT_TRUE(address);
        const pid_t child = fork();
        if (child == 0) {
            ConnectAsNobody(*address);
        }
        int exitStatus = 0;
        ASSERT_EQ(waitpid(child, &exitStatus, 0), child);
        EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0)
            << name << " status " << exitStatus;
    }
    EXPECT_TRUE(Succeeded(sim.Control("status")));
}

}  // namespace
}  // namespace sim::testing
