/*
 * Drives a SocketHidServer backed by a FakeSocketDevice over a real Unix socket in a temp folder,
 * talking to it through RawClient, which sends hand-built frames and reads replies with a
 * ten-second deadline. Each test starts the fixture's server, connects one or more clients, then
 * checks reply statuses and payloads, the device's recorded writes and writer-gone count, and the
 * socket file across Start and Stop. Malformed, truncated, abandoned and flooding clients are
 * mixed with well-behaved ones. This shows that a bad connection is dropped while the others keep
 * being served.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include "fakes/TempFolder.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>

#include "FakeSocketDevice.h"
#include "platform/FrameCodec.h"
#include "platform/SocketHidMessages.h"
#include "platform/SocketHidServer.h"
#include "platform/linux/UnixSocket.h"

namespace {

using platform::Deadline;
using platform::SocketHidServer;
using testing_support::FakeSocketDevice;

// Generous: only reached when something is broken.
constexpr int kPatienceMs = 10000;

// A client speaking raw frames, so tests can also send what the real client never would.
class RawClient {
public:
    // Connects in the constructor; connected() reports whether that produced a valid descriptor,
    // and every other member assumes it did.
    explicit RawClient(const std::string& path) : fd_(platform::ConnectUnixSocket(path)) {}
    bool connected() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }
    bool SendBytes(const std::vector<uint8_t>& bytes) {
        // Each call gets its own ten-second deadline, so a stuck server fails the test instead of
        // hanging it.
        return platform::SendAll(fd_.get(), bytes, Deadline::After(kPatienceMs));
    }
    // Wraps the body with EncodeFrame; SendBytes stays available for tests that send malformed or
    // partial frames.
    bool Send(const std::vector<uint8_t>& body) { return SendBytes(platform::EncodeFrame(body)); }
    std::optional<std::vector<uint8_t>> Receive() {
        return platform::ReceiveFrame(fd_.get(), Deadline::After(kPatienceMs));
    }
    // Returns nullopt when the send fails, when no frame arrives before the deadline, or when the
    // frame does not decode as a reply, so one ASSERT_TRUE on the result covers all three.
    std::optional<sockhid::Reply> Ask(const std::vector<uint8_t>& body) {
        if (!Send(body)) {
            return std::nullopt;
        }
        const auto reply = Receive();
        return reply ? sockhid::DecodeReply(*reply) : std::nullopt;
    }
    // True when the server closed the connection.
    bool Dropped() {
        // Only a failed or timed-out read counts as closed, and any frame that arrives counts as
        // still open; on a live but silent server this waits the full deadline before answering
        // true.
        return !platform::ReceiveFrame(fd_.get(), Deadline::After(kPatienceMs)).has_value();
    }
    // Closes the descriptor before the client goes out of scope, so the server sees the peer
    // vanish at that point.
    void Close() { fd_.Reset(); }

private:
    platform::UniqueFd fd_;
};

// Fields are built in declaration order, so server_ can take path_ and device_; no server is
// started until a test calls Start.
class SocketHidServerTest : public ::testing::Test {
protected:
    fakes::TempFolder dir_;
    std::string path_ = dir_ / "kbd.sock";
    FakeSocketDevice device_;
    SocketHidServer server_{path_, testing_support::SampleIdentity(), device_};
};

// Start must publish the socket with no leftover .starting file, and Stop must remove it; a
// stopped server can start again on the same path.
TEST_F(SocketHidServerTest, StartCreatesSocketAndStopRemovesIt) {
    ASSERT_TRUE(server_.Start());
    EXPECT_TRUE(server_.running());
    EXPECT_TRUE(std::filesystem::is_socket(path_));
    EXPECT_FALSE(std::filesystem::exists(path_ + ".starting"));
    server_.Stop();
    EXPECT_FALSE(server_.running());
    EXPECT_FALSE(std::filesystem::exists(path_));
    server_.Stop();                // a second stop does nothing
    ASSERT_TRUE(server_.Start());  // and the device can come back
    EXPECT_TRUE(RawClient(path_).connected());
}

TEST_F(SocketHidServerTest, AnswersInfoAndReports) {
    ASSERT_TRUE(server_.Start());
    RawClient client(path_);
    ASSERT_TRUE(client.Send(sockhid::EncodeInfoRequest()));
    const auto info = client.Receive();
    ASSERT_TRUE(info);
    const auto identity = sockhid::DecodeInfo(*info);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->vendorId, 0x1A2C);
    EXPECT_EQ(identity->interfaceCount, 3);
    EXPECT_EQ(identity->reportDescriptor, testing_support::SampleIdentity().reportDescriptor);

    // The first byte, 7, is the report id; the GetFeature(7, …) calls below read back what this
    // stores.
    const std::vector<uint8_t> report{7, 0xFF, 0xFF, 5, 1, 2, 3, 4};
    const auto set = client.Ask(sockhid::EncodeSetFeature(report.data(), report.size()));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 0);
    const auto got = client.Ask(sockhid::EncodeGetFeature(7, 8));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 0);
    EXPECT_EQ(got->payload, report);
    // Asking for 3 of the 8 stored bytes truncates the reply to its first three bytes.
    const auto cut = client.Ask(sockhid::EncodeGetFeature(7, 3));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->payload, (std::vector<uint8_t>{7, 0xFF, 0xFF}));

    // Only the first 5 bytes of the report go out; the reply payload carries the written length as
    // a 32-bit count, and the device records exactly one write.
    const auto written = client.Ask(sockhid::EncodeWrite(report.data(), 5));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->status, 0);
    EXPECT_EQ(platform::BodyReader(written->payload).U32(), 5u);
    EXPECT_EQ(device_.writes().size(), 1u);
}

// The device's refusal codes become the one-byte reply status. EPIPE passes through unchanged. A
// missing report id, a zero length and an empty body give EIO or EINVAL. A code of 1000 cannot fit
// in a byte, so it becomes EIO.
TEST_F(SocketHidServerTest, PassesRefusalsOnAsStatus) {
    ASSERT_TRUE(server_.Start());
    RawClient client(path_);
    const std::vector<uint8_t> report{7, 1};
    struct Case {
        int deviceStatus;
        std::vector<uint8_t> request;
        uint8_t expected;
    } const cases[] = {
        {EPIPE, sockhid::EncodeSetFeature(report.data(), report.size()), EPIPE},
        {EPIPE, sockhid::EncodeWrite(report.data(), report.size()), EPIPE},
        {0, sockhid::EncodeGetFeature(9, 8), EIO},  // nothing stored under id 9
        {0, sockhid::EncodeGetFeature(7, 0), EINVAL},
        {0, sockhid::EncodeSetFeature(nullptr, 0), EINVAL},
        {0, sockhid::EncodeWrite(nullptr, 0), EINVAL},
        {1000, sockhid::EncodeWrite(report.data(), report.size()), EIO},  // too big for a byte
    };
    // All cases share one connection, so each refusal must leave the connection open for the next
    // case.
    for (const Case& c : cases) {
        device_.SetStatus(c.deviceStatus);
        const auto reply = client.Ask(c.request);
        ASSERT_TRUE(reply) << "status " << c.deviceStatus;
        EXPECT_EQ(reply->status, c.expected) << "status " << c.deviceStatus;
    }
}

// Each malformed frame arrives on its own connection and must get that connection closed. The
// bystander, connected before them all, must still be answered afterwards.
TEST_F(SocketHidServerTest, DropsClientsThatSendGarbageAndServesTheOthers) {
    ASSERT_TRUE(server_.Start());
    const std::vector<std::vector<uint8_t>> garbage{
        platform::EncodeFrame({}),                          // no kind byte
        platform::EncodeFrame({0x77}),                      // unknown kind
        platform::EncodeFrame({sockhid::kReply}),           // a device-side frame
        platform::EncodeFrame({sockhid::kGetFeature, 7}),   // cut short
        platform::EncodeFrame({sockhid::kInfoRequest, 1}),  // trailing bytes
        {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3},                  // over-long frame
    };
    RawClient bystander(path_);
    for (const auto& bytes : garbage) {
        RawClient client(path_);
        ASSERT_TRUE(client.SendBytes(bytes));
        EXPECT_TRUE(client.Dropped());
    }
    // Report id 1 was never set, so EIO here shows the bystander is still being served, not that
    // anything was stored.
    const auto reply = bystander.Ask(sockhid::EncodeGetFeature(1, 8));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, EIO);
}

TEST_F(SocketHidServerTest, SurvivesClientsVanishingMidRequest) {
    ASSERT_TRUE(server_.Start());
    for (int i = 0; i < 20; ++i) {
        RawClient client(path_);
        const auto frame = platform::EncodeFrame(sockhid::EncodeGetFeature(7, 8));
        // Sends the first 1 to 6 bytes of a whole frame (1 + i % 6) and closes, cutting the
        // request at each place in turn; for example, i = 7 sends 2 bytes.
        ASSERT_TRUE(client.SendBytes({frame.begin(), frame.begin() + 1 + i % 6}));
        client.Close();
    }
    // Whole requests whose replies nobody reads any more.
    for (int i = 0; i < 20; ++i) {
        // Each client goes out of scope right after sending, so the server's replies are written
        // to closed connections.
        RawClient client(path_);
        ASSERT_TRUE(client.Send(sockhid::EncodeInfoRequest()));
    }
    RawClient client(path_);
    // A reply to this last client shows that none of the forty abandoned connections stopped the
    // server.
    EXPECT_TRUE(client.Ask(sockhid::EncodeGetFeature(7, 8)));
}

TEST_F(SocketHidServerTest, ClientThatNeverReadsDoesNotWedgeTheServer) {
    ASSERT_TRUE(server_.Start());
    RawClient greedy(path_);
    const auto request = platform::EncodeFrame(sockhid::EncodeInfoRequest());
    std::vector<uint8_t> flood;
    // Twenty thousand back-to-back info requests, so replies pile up faster than the greedy
    // client, which never reads, takes them.
    for (int i = 0; i < 20000; ++i) {
        flood.insert(flood.end(), request.begin(), request.end());
    }
    // The server stops reading the greedy client once its replies back up, so this send
    // blocks until the test shuts the socket down.
    std::thread sender([&] { greedy.SendBytes(flood); });
    RawClient other(path_);
    // Another client must be answered while the greedy one is stuck; this is what the test checks.
    EXPECT_TRUE(other.Ask(sockhid::EncodeGetFeature(7, 8)));
    ::shutdown(greedy.fd(), SHUT_RDWR);
    // The join returns promptly only because the shutdown above unblocks SendBytes; otherwise it
    // would wait out the ten-second deadline.
    sender.join();
}

TEST_F(SocketHidServerTest, ServesManyClientsAtOnce) {
    ASSERT_TRUE(server_.Start());
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            RawClient client(path_);
            for (int i = 0; i < 50; ++i) {
                // Each thread's reports start with its own byte t + 1, so the eight streams
                // differ.
                const uint8_t report[] = {static_cast<uint8_t>(t + 1), static_cast<uint8_t>(i)};
                const auto reply = client.Ask(sockhid::EncodeWrite(report, sizeof report));
                // Only replies with status 0 are counted, so any missing or failed reply pulls the
                // total below 400.
                answered += reply && reply->status == 0;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // 8 threads × 50 writes = 400 successful replies and 400 recorded device writes.
    EXPECT_EQ(answered, 8 * 50);
    EXPECT_EQ(device_.writes().size(), 8u * 50u);
}

TEST_F(SocketHidServerTest, StopDropsConnectedClients) {
    ASSERT_TRUE(server_.Start());
    RawClient client(path_);
    ASSERT_TRUE(client.Ask(sockhid::EncodeGetFeature(7, 8)));
    server_.Stop();
    // Stop must close connections that are already open, not only the listening socket.
    EXPECT_TRUE(client.Dropped());
}

TEST_F(SocketHidServerTest, TellsTheDeviceWhenTheLastWriterGoes) {
    ASSERT_TRUE(server_.Start());
    const uint8_t report[] = {5, 1};
    {
        RawClient reader(path_);
        // This client only reads features, so it is not a writer and its leaving adds nothing to
        // the count.
        ASSERT_TRUE(reader.Ask(sockhid::EncodeGetFeature(7, 8)));
    }
    {
        RawClient writer(path_);
        ASSERT_TRUE(writer.Ask(sockhid::EncodeWrite(report, sizeof report)));
    }
    EXPECT_EQ(device_.WaitForWritersGone(1), 1);  // the reader does not count
    {
        RawClient rude(path_);
        ASSERT_TRUE(rude.Ask(sockhid::EncodeWrite(report, sizeof report)));
        ASSERT_TRUE(rude.Send({0x77}));
        // Being dropped for the unknown kind 0x77 after a write also counts as a writer going,
        // which brings the count to 2.
        EXPECT_TRUE(rude.Dropped());
    }
    EXPECT_EQ(device_.WaitForWritersGone(2), 2);
    RawClient stillThere(path_);
    // stillThere stays connected until the end of the test, so it remains a writer through the
    // checks below.
    ASSERT_TRUE(stillThere.Ask(sockhid::EncodeWrite(report, sizeof report)));
    {
        RawClient second(path_);
        ASSERT_TRUE(second.Ask(sockhid::EncodeWrite(report, sizeof report)));
    }
    // The server has seen the second writer go once it answers a client that came after it.
    ASSERT_TRUE(RawClient(path_).Ask(sockhid::EncodeGetFeature(7, 8)));
    // The count stays at 2 because stillThere is still a writer, so second was not the last to go.
    // Stop then drops stillThere, the last writer, which makes 3.
    EXPECT_EQ(device_.WaitForWritersGone(0), 2);
    server_.Stop();
    EXPECT_EQ(device_.WaitForWritersGone(3), 3);
}

TEST_F(SocketHidServerTest, ReplacesOnlyAStaleSocket) {
    {  // a socket left behind by a crashed device: bound, never unlinked, nobody listening
        // Binding and then closing without unlinking leaves a socket file with no listener behind
        // it.
        platform::UniqueFd listening = platform::ListenUnixSocket(path_);
        ASSERT_TRUE(listening.valid());
    }
    ASSERT_TRUE(std::filesystem::is_socket(path_));
    ASSERT_TRUE(server_.Start());
    EXPECT_TRUE(RawClient(path_).Ask(sockhid::EncodeGetFeature(7, 8)));

    FakeSocketDevice other;
    SocketHidServer second(path_, testing_support::SampleIdentity(), other);
    // A socket that accepts connections is not taken over: Start fails and the first server keeps
    // answering.
    EXPECT_FALSE(second.Start());  // the live device keeps its socket
    EXPECT_TRUE(RawClient(path_).Ask(sockhid::EncodeGetFeature(7, 8)));
    server_.Stop();

    // Once Stop has removed the socket, a regular file in its place is not replaced: Start fails
    // and the file survives.
    std::ofstream(path_) << "not a socket";
    EXPECT_FALSE(second.Start());
    EXPECT_TRUE(std::filesystem::is_regular_file(path_));
}

TEST_F(SocketHidServerTest, RefusesAnUnusablePath) {
    FakeSocketDevice device;
    // A file name of over 200 characters cannot fit in the 108-byte sun_path of a Linux
    // sockaddr_un.
    SocketHidServer tooLong(dir_.path().string() + "/" + std::string(200, 'x') + ".sock",
                            testing_support::SampleIdentity(), device);
    EXPECT_FALSE(tooLong.Start());
    // A missing parent folder is not created, and the server stays not running.
    SocketHidServer noFolder(dir_ / "missing/kbd.sock", testing_support::SampleIdentity(), device);
    EXPECT_FALSE(noFolder.Start());
    EXPECT_FALSE(noFolder.running());
}

}  // namespace
