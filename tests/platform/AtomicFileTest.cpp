#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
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

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

bool Exists(const std::filesystem::path& path) {
    return std::filesystem::symlink_status(path).type() != std::filesystem::file_type::not_found;
}

// The environment of one save of "data.xml" in the folder, and what must hold after it.
struct SaveCase {
    const char* name;
    std::function<void(const std::filesystem::path& dir)> before;
    std::function<void(const std::filesystem::path& dir)> after;
};

std::vector<SaveCase> SaveCases() {
    namespace fs = std::filesystem;
    return {
        {"ReplacedFileKeepsItsMode",
         [](const fs::path& dir) {
             std::ofstream(dir / "data.xml") << "old";
             fs::permissions(dir / "data.xml", fs::perms(0640));
         },
         [](const fs::path& dir) { EXPECT_EQ(ModeOf(dir / "data.xml"), 0640u); }},
        {"ReplacedExecutableKeepsItsMode",
         [](const fs::path& dir) {
             std::ofstream(dir / "data.xml") << "old";
             fs::permissions(dir / "data.xml", fs::perms(0750));
         },
         [](const fs::path& dir) { EXPECT_EQ(ModeOf(dir / "data.xml"), 0750u); }},
        {"NewFileIsReadableAsTheUmaskAllows", [](const fs::path&) { ::umask(027); },
         [](const fs::path& dir) { EXPECT_EQ(ModeOf(dir / "data.xml"), 0640u); }},
        {"LinkLeadsTheSaveToItsTarget",
         [](const fs::path& dir) {
             fs::create_directory(dir / "real");
             std::ofstream(dir / "real" / "target.xml") << "old";
             fs::create_symlink("real/target.xml", dir / "data.xml");
         },
         [](const fs::path& dir) {
             EXPECT_TRUE(fs::is_symlink(dir / "data.xml"));
             EXPECT_EQ(ReadAll(dir / "real" / "target.xml"), "saved");
             EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), {}), 1);
         }},
        {"DanglingLinkGetsItsTargetCreated",
         [](const fs::path& dir) { fs::create_symlink(dir / "target.xml", dir / "data.xml"); },
         [](const fs::path& dir) {
             EXPECT_TRUE(fs::is_symlink(dir / "data.xml"));
             EXPECT_EQ(ReadAll(dir / "target.xml"), "saved");
         }},
        {"TemporariesOfACrashedSaveAreRemoved",
         [](const fs::path& dir) {
             std::ofstream(dir / "data.xml.save-Ab3xY9") << "torn";
             std::ofstream(dir / "data.xml.save-000000") << "";
         },
         [](const fs::path& dir) {
             EXPECT_FALSE(Exists(dir / "data.xml.save-Ab3xY9"));
             EXPECT_FALSE(Exists(dir / "data.xml.save-000000"));
         }},
        {"OtherFilesOfSimilarNamesStay",
         [](const fs::path& dir) {
             for (const char* name :
                  {"data.xml.backup", "data.xml.save-Ab3xY", "data.xml.save-Ab3xY9z",
                   "data.xml.save-Ab3-Y9", "other.xml.save-Ab3xY9", "xdata.xml.save-Ab3xY9"}) {
                 std::ofstream(dir / name) << "keep";
             }
             fs::create_directory(dir / "data.xml.save-folder");
         },
         [](const fs::path& dir) { EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 8); }},
    };
}

class AtomicSaveTest : public AtomicFileTest, public ::testing::WithParamInterface<SaveCase> {
protected:
    void TearDown() override {
        ::umask(umask_);
        AtomicFileTest::TearDown();
    }
    const mode_t umask_ = CurrentUmask();

private:
    static mode_t CurrentUmask() {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return mask;
    }
};

TEST_P(AtomicSaveTest, SavesTheDataAndTidiesUp) {
    GetParam().before(dir_);
    ASSERT_TRUE(platform::WriteFileAtomically(dir_ / "data.xml", "saved"));
    EXPECT_EQ(ReadAll(dir_ / "data.xml"), "saved");
    GetParam().after(dir_);
}

INSTANTIATE_TEST_SUITE_P(Saves, AtomicSaveTest, ::testing::ValuesIn(SaveCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtomicFileTest, TemporaryOfASaveStillUnderWayStays) {
    const auto live = dir_ / "data.xml.save-Ab3xY9";
    const int fd = ::open(live.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(platform::WriteFileAtomically(dir_ / "data.xml", "saved"));
    EXPECT_TRUE(Exists(live));
    ::close(fd);
    EXPECT_TRUE(platform::WriteFileAtomically(dir_ / "data.xml", "again"));
    EXPECT_FALSE(Exists(live));
}

}  // namespace
