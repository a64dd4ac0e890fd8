/*
 * Tests UnixServer's held sends: while sends are held, Send writes nothing to the connection;
 * ReleaseSends writes everything queued, and later sends go out at once. The server runs on its
 * EventLoop's own thread, so each server call is posted there with OnLoop, and the test waits for
 * the call to finish before it reads the client socket without blocking.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>

#include "driver/core/UnixServer.h"
#include "platform/linux/UnixSocket.h"

namespace drivercore {
namespace {

// Hands the id of the first accepted connection to the test thread; a second OnOpened would throw,
// since a std::promise can be set only once.
class LastOpened : public IConnectionHandler {
public:
    void OnOpened(ConnectionId id) override { opened.set_value(id); }
    void OnData(ConnectionId, const uint8_t*, std::size_t) override {}
    void OnClosed(ConnectionId) override {}
    std::promise<ConnectionId> opened;
};

// Runs a task on the loop's thread and waits for it.
void OnLoop(EventLoop& loop, std::function<void()> task) {
    // The test waits on done before returning, so the references the posted lambda captured are
    // still alive while it runs.
    std::promise<void> done;
    loop.Post([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

std::size_t Readable(int fd) {
    uint8_t buffer[64];
    // MSG_DONTWAIT makes recv return at once: no data (-1) and a closed peer (0) both count as 0.
    // The 64-byte buffer holds the three bytes and the one byte sent here.
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

TEST(UnixServerSendTest, HeldSendsGoOutOnlyWhenReleased) {
    // mkdtemp rewrites the XXXXXX in place, so folder then names the new directory that holds the
    // socket.
    char folder[] = "/tmp/unixserver-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/socket";
    EventLoop loop;
    LastOpened handler;
    UnixServer server(loop, handler);
    ASSERT_TRUE(server.Listen(path));
    std::thread running([&] { loop.Run(); });

    const platform::UniqueFd client = platform::ConnectUnixSocket(path);
    ASSERT_TRUE(client.valid());
    // Blocks until the loop thread has accepted the client and reported its id.
    const ConnectionId id = handler.opened.get_future().get();
    OnLoop(loop, [&] {
        server.HoldSends();
        server.Send(id, {1, 2, 3});
    });
    // On a local stream socket a completed write is already readable by the peer, so zero bytes
    // here means Send queued the data instead of writing it.
    EXPECT_EQ(Readable(client.get()), 0u);
    OnLoop(loop, [&] { server.ReleaseSends(); });
    EXPECT_EQ(Readable(client.get()), 3u);
    OnLoop(loop, [&] { server.Send(id, {4}); });  // no longer held
    EXPECT_EQ(Readable(client.get()), 1u);

    // Close runs on the loop thread before Quit, and join waits for Run to return before the test
    // ends.
    OnLoop(loop, [&] { server.Close(); });
    loop.Quit();
    running.join();
    ::rmdir(folder);
}

}  // namespace
}  // namespace drivercore
