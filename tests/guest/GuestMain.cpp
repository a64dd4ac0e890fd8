// The tests that run inside the qemu guest (tests/guest/run-guest-tests.sh). With a helper
// argument the binary plays one part for a test instead: a process the test kills.
#include <gtest/gtest.h>

#include <cstring>

namespace guest {
int HoldVirtualKeys();
int DivertB(const char* readyFile);
}  // namespace guest

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--hold-virtual-keys") == 0) {
        return guest::HoldVirtualKeys();
    }
    if (argc == 3 && std::strcmp(argv[1], "--divert-b") == 0) {
        return guest::DivertB(argv[2]);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
