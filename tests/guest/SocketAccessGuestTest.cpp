#include <gtest/gtest.h>

#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "GuestDaemons.h"
#include "GuestSupport.h"
#include "platform/FilterFrames.h"
#include "platform/FrameCodec.h"
#include "platform/linux/UnixSocket.h"

// Key events are keystrokes: vhidflt's socket is root's and the group vhid's (990 in the
// guest's /etc/group), mode 0660, and the daemon checks each peer's credentials besides.
namespace guest {
namespace {

constexpr gid_t kVhidGroup = 990;
constexpr uid_t kNobody = 65534;

// Runs the helper as `uid` with primary group `gid` and maybe the vhid group besides; whether
// it got an answer from the daemon.
bool Answered(const std::string& socket, gid_t gid, bool supplementary) {
    return RunToEnd("/proc/self/exe",
                    {"--ask-filter", socket, std::to_string(gid), supplementary ? "1" : "0"}) == 0;
}

TEST(SocketAccessGuestTest, OnlyRootAndTheGroupGetAnswers) {
    if (::access("/dev/uinput", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "no /dev/uinput here";
    }
    Daemons daemons;
    ASSERT_EQ(::chmod(daemons.root().c_str(), 0755), 0);  // as /run/vhid is
    ASSERT_TRUE(daemons.StartVhidflt());
    struct stat info {};
    ASSERT_EQ(::stat(daemons.filterSocket().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0660u);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_gid, kVhidGroup);

    EXPECT_TRUE(Answered(daemons.filterSocket(), kVhidGroup, false));
    EXPECT_TRUE(Answered(daemons.filterSocket(), kNobody, true));
    EXPECT_FALSE(Answered(daemons.filterSocket(), kNobody, false));
    // Past the file's mode, the daemon's own check still turns a stranger away.
    ASSERT_EQ(::chmod(daemons.filterSocket().c_str(), 0666), 0);
    EXPECT_FALSE(Answered(daemons.filterSocket(), kNobody, false));
}

}  // namespace

// The helper: becomes nobody with the given groups, sends one start request, waits 2 s for
// its answer. Exit 0 when it came.
int AskFilter(const char* socket, const char* gid, const char* supplementary) {
    const gid_t group = static_cast<gid_t>(std::stoul(gid));
    const gid_t groups[] = {kVhidGroup};
    if (::setgroups(supplementary[0] == '1' ? 1 : 0, groups) != 0 || ::setgid(group) != 0 ||
        ::setuid(kNobody) != 0) {
        return 2;
    }
    const platform::UniqueFd fd = platform::ConnectUnixSocket(socket);
    if (!fd.valid()) {
        return 1;
    }
    const auto frame = platform::EncodeFrame(
        filterproto::RequestBody(1, filterproto::kStartMonitorFirst, nullptr, 0, 0));
    if (::send(fd.get(), frame.data(), frame.size(), MSG_NOSIGNAL) < 0) {
        return 1;
    }
    pollfd entry{fd.get(), POLLIN, 0};
    uint8_t answer[64];
    return ::poll(&entry, 1, 2000) == 1 && ::recv(fd.get(), answer, sizeof answer, 0) > 0 ? 0 : 1;
}

}  // namespace guest
