// A command run with no shell between and waited for: its exit status, -1 when it was killed,
// nothing when it could not start.
#include "platform/linux/ChildProcess.h"

#include <gtest/gtest.h>

#include "fakes/TraceCapture.h"

namespace {

TEST(ChildProcessTest, AnswersTheExitStatusOrMinusOne) {
    const struct {
        std::vector<std::string> argv;
        std::optional<int> status;
        bool traced;
    } rows[] = {
        {{"true"}, 0, false},
        {{"sh", "-c", "exit 3"}, 3, false},
        // The argument is one argument, not a shell line.
        {{"test", "a b", "=", "a b"}, 0, false},
        {{"/nonexistent/program"}, std::nullopt, true},
        {{"no-such-program-on-the-path"}, std::nullopt, true},
        {{"sh", "-c", "kill -9 $$"}, -1, true},
        {{}, std::nullopt, false},
    };
    for (const auto& row : rows) {
        fakes::TraceCapture traces;
        EXPECT_EQ(platform::RunAndWait(row.argv), row.status) << testing::PrintToString(row.argv);
        EXPECT_EQ(!traces.Lines().empty(), row.traced) << testing::PrintToString(row.argv);
    }
}

}  // namespace
