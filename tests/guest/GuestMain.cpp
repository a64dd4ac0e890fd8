// The tests that run inside the qemu guest (tests/guest/run-guest-tests.sh). With a helper
// argument the binary plays one part for a test instead: a process the test kills.
#include <gtest/gtest.h>

#include <cstring>

namespace guest {
int HoldVirtualKeys();
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--hold-virtual-keys") == 0) {
        return guest::HoldVirtualKeys();
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
