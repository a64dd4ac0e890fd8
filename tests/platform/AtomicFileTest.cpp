#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/AtomicFile.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("atomicfile-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        platform::SetWriteFaultForTesting(std::nullopt);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(AtomicFileTest, ReplacesWholeFileAndLeavesNoTemporary) {
    const auto path = dir_ / "data.xml";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "first"));
    ASSERT_TRUE(platform::WriteFileAtomically(path, "second, longer"));
    EXPECT_EQ(ReadAll(path), "second, longer");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(AtomicFileTest, WriteFailingHalfWayKeepsPreviousFile) {
    const auto path = dir_ / "data.xml";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "previous"));
    platform::SetWriteFaultForTesting(3);
    EXPECT_FALSE(platform::WriteFileAtomically(path, "replacement text"));
    EXPECT_EQ(ReadAll(path), "previous");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(AtomicFileTest, MissingFolderFails) {
    EXPECT_FALSE(platform::WriteFileAtomically(dir_ / "absent" / "data.xml", "x"));
}

}  // namespace
