#include "driver/core/DaemonLife.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "fakes/ScopedEnv.h"
#include "fakes/TempFolder.h"

namespace {

// The stop signals stay blocked for this process once a daemon's life began; the mask is put
// back so that no later test inherits it.
class DaemonLifeTest : public ::testing::Test {
protected:
    void SetUp() override { ::sigprocmask(SIG_BLOCK, nullptr, &mask_); }
    void TearDown() override { ::sigprocmask(SIG_SETMASK, &mask_, nullptr); }

    fakes::TempFolder folder_;
    fakes::ScopedEnv root_{"VHID_ROOT", folder_ / "vhid"};

private:
    sigset_t mask_{};
};

TEST_F(DaemonLifeTest, TheFirstInstanceGoesOnAndASecondOneStepsAside) {
    drivercore::DaemonLife first("testd");
    EXPECT_FALSE(first.refusal());
    EXPECT_EQ(first.root(), folder_ / "vhid");
    EXPECT_TRUE(fakes::Exists(folder_ / "vhid/testd.pid"));

    const drivercore::DaemonLife second("testd");
    EXPECT_EQ(second.refusal(), 0);
}

TEST_F(DaemonLifeTest, AFolderThatIsAFileRefusesWithAnError) {
    std::ofstream(folder_ / "vhid") << "not a folder";
    const drivercore::DaemonLife life("testd");
    EXPECT_EQ(life.refusal(), 1);
}

TEST_F(DaemonLifeTest, AStopSignalEndsTheLoop) {
    drivercore::DaemonLife life("testd");
    ASSERT_FALSE(life.refusal());
    bool ran = false;
    life.loop().Post([&ran] {
        ran = true;
        ::raise(SIGTERM);
    });
    life.RunUntilStopped();
    EXPECT_TRUE(ran);
}

}  // namespace
