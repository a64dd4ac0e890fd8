// The tests that run inside the qemu guest (tests/guest/run-guest-tests.sh). With a helper
// argument the binary plays one part for a test instead: a process the test kills.
#include <gtest/gtest.h>

#include <cstring>

namespace guest {
int HoldVirtualKeys();
int DivertB(const char* readyFile);
int AskFilter(const char* socket, const char* gid, const char* supplementary);
}  // namespace guest

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--hold-virtual-keys") == 0) {
        return guest::HoldVirtualKeys();
    }
    if (argc == 3 && std::strcmp(argv[1], "--divert-b") == 0) {
        return guest::DivertB(argv[2]);
    }
    if (argc == 5 && std::strcmp(argv[1], "--ask-filter") == 0) {
        return guest::AskFilter(argv[2], argv[3], argv[4]);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
