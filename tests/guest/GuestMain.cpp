// The tests that run inside the qemu guest (tests/guest/run-guest-tests.sh). With a helper
// argument the binary plays one part for a test instead: a process the test kills.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace guest {
int HoldVirtualKeys();
int DivertB(const char* readyFile);
int AskFilter(const char* socket, const char* gid, const char* supplementary);

// A guest run proves only what ran in it: each test that ran is named for the runner, which
// checks them against the list it expects, and one that skipped itself (a device missing in
// the guest) fails the run.
class RanTests : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& test) override {
        std::printf("guest test %s: %s.%s\n", test.result()->Skipped() ? "skipped" : "ran",
                    test.test_suite_name(), test.name());
        std::fflush(stdout);
    }
};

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
    testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    tests.listeners().Append(new guest::RanTests);
    const int result = RUN_ALL_TESTS();
    return result == 0 && tests.skipped_test_count() == 0 ? 0 : 1;
}
