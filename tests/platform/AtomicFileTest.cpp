/*
 * Tests the atomic file writer on POSIX. A save must either replace the whole file or, on failure,
 * leave the previous file and no temporary behind. The cases cover injected write faults, a
 * missing folder, the trace line a failed save leaves, create-only mode, permission bits, symbolic
 * links, and the removal of temporaries left by earlier saves. The cases also expect a temporary
 * to be removed only when its name follows the save pattern and no process holds a lock on it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "fakes/TempFolder.h"
#include "fakes/TraceCapture.h"
#include "platform/AtomicFile.h"

namespace {

using fakes::Exists;
using fakes::ReadText;

class AtomicFileTest : public ::testing::Test {
protected:
    void TearDown() override { platform::SetWriteFaultForTesting(std::nullopt); }

    fakes::TempFolder folder_;
    // Declared after folder_ so the folder exists before the reference binds to its path.
    const std::filesystem::path& dir_ = folder_.path();
};

TEST_F(AtomicFileTest, ReplacesWholeFileAndLeavesNoTemporary) {
    const auto path = dir_ / "data.xml";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "first"));
    ASSERT_TRUE(platform::WriteFileAtomically(path, "second, longer"));
    EXPECT_EQ(ReadText(path), "second, longer");
    EXPECT_EQ(folder_.EntryCount(), 1u);
}

// The fault fails the write after 3 bytes, so the partial replacement exists only in the
// temporary, which is then removed.
TEST_F(AtomicFileTest, WriteFailingHalfWayKeepsPreviousFile) {
    const auto path = dir_ / "data.xml";
    ASSERT_TRUE(platform::WriteFileAtomically(path, "previous"));
    platform::SetWriteFaultForTesting(3);
    EXPECT_FALSE(platform::WriteFileAtomically(path, "replacement text"));
    EXPECT_EQ(ReadText(path), "previous");
    EXPECT_EQ(folder_.EntryCount(), 1u);
}

TEST_F(AtomicFileTest, MissingFolderFails) {
    EXPECT_FALSE(platform::WriteFileAtomically(dir_ / "absent" / "data.xml", "x"));
}

// The user is not told that a save failed; the trace says which file and why.
TEST_F(AtomicFileTest, AFailedSaveIsTracedWithThePathAndTheReason) {
    // Each row sets or clears the fault before its save. The reason is the system's error text,
    // and the trace must consist of exactly one line.
    struct Row {
        std::string file;
        std::optional<std::size_t> failAfterBytes;
        std::string reason;
    };
    const Row rows[] = {
        {"absent/data.xml", std::nullopt, "No such file or directory"},
        {"data.xml", 3, "Input/output error"},
    };
    for (const Row& row : rows) {
        fakes::TraceCapture traces;
        platform::SetWriteFaultForTesting(row.failAfterBytes);
        const std::string path = (dir_ / row.file).string();
        EXPECT_FALSE(platform::WriteFileAtomically(path, "replacement text"));
        EXPECT_EQ(traces.Lines(),
                  std::vector<std::string>{"save: " + path + " not written: " + row.reason + "\n"});
    }
}

// CreateFileAtomically returns an error code that is empty on success. It returns file_exists when
// the target is already there and leaves that file unchanged.
TEST_F(AtomicFileTest, CreatingNeverReplacesAnExistingFile) {
    const auto path = dir_ / "data.xml";
    EXPECT_FALSE(platform::CreateFileAtomically(path, "first"));
    EXPECT_EQ(ReadText(path), "first");
    EXPECT_EQ(platform::CreateFileAtomically(path, "second"),
              std::make_error_code(std::errc::file_exists));
    EXPECT_EQ(ReadText(path), "first");
    EXPECT_EQ(folder_.EntryCount(), 1u);
}

// Keeps only the permission, set-id and sticky bits, dropping the file-type bits of st_mode.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// The environment of one save of "data.xml" in the folder, and what must hold after it.
struct SaveCase {
    const char* name;
    std::function<void(const std::filesystem::path& dir)> before;
    std::function<void(const std::filesystem::path& dir)> after;
};

// A replaced file keeps its mode, and a new file created under umask 027 comes out as 0640. A link
// still points at its target, which receives the data, and a dangling link gets its target
// created. Temporaries named data.xml.save- followed by exactly six letters or digits are removed.
// Names of another length, names with a dash, other prefixes and a directory all stay, and the 8
// entries counted are those seven plus data.xml.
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
             EXPECT_EQ(ReadText(dir / "real" / "target.xml"), "saved");
             EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), {}), 1);
         }},
        {"DanglingLinkGetsItsTargetCreated",
         [](const fs::path& dir) { fs::create_symlink(dir / "target.xml", dir / "data.xml"); },
         [](const fs::path& dir) {
             EXPECT_TRUE(fs::is_symlink(dir / "data.xml"));
             EXPECT_EQ(ReadText(dir / "target.xml"), "saved");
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

// Restores the umask after each case, because one case changes it for the whole process.
class AtomicSaveTest : public AtomicFileTest, public ::testing::WithParamInterface<SaveCase> {
protected:
    void TearDown() override {
        ::umask(umask_);
        AtomicFileTest::TearDown();
    }
    const mode_t umask_ = CurrentUmask();

private:
    // umask can only be read by setting it, so this sets 022 and immediately puts the old mask
    // back.
    static mode_t CurrentUmask() {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return mask;
    }
};

TEST_P(AtomicSaveTest, SavesTheDataAndTidiesUp) {
    GetParam().before(dir_);
    ASSERT_TRUE(platform::WriteFileAtomically(dir_ / "data.xml", "saved"));
    EXPECT_EQ(ReadText(dir_ / "data.xml"), "saved");
    GetParam().after(dir_);
}

INSTANTIATE_TEST_SUITE_P(Saves, AtomicSaveTest, ::testing::ValuesIn(SaveCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An exclusive flock marks a temporary as belonging to a save still in progress, so the save must
// leave it alone. Once the descriptor is closed the lock is gone, and the next save removes the
// file.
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
