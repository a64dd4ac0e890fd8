#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fakes {

// A fresh folder under $TMPDIR, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::wstring PathOf(const std::string& name) const { return (path_ / name).wstring(); }
    // Entries directly in the folder, files and folders alike.
    std::size_t EntryCount() const;

private:
    std::filesystem::path path_;
};

// The whole file; std::nullopt when it cannot be read.
std::optional<std::string> ReadText(const std::filesystem::path& path);
// A fresh file rather than a truncated one: the file system flushes a truncated file on
// close, which makes tests that rewrite often wait on the disk.
void WriteText(const std::filesystem::path& path, const std::string& bytes);
bool Exists(const std::filesystem::path& path);
// The entries of `folder` whose names start with `prefix`, sorted by name.
std::vector<std::filesystem::path> EntriesStartingWith(const std::filesystem::path& folder,
                                                       const std::string& prefix);

// A fresh folder per test that also serves as the program directory and the data folder; no
// write fault outlives the test.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::wstring PathOf(const std::string& name) const { return folder_.PathOf(name); }
    std::size_t FileCount() const { return folder_.EntryCount(); }

    TempFolder folder_;
    const std::filesystem::path& dir_ = folder_.path();
};

}  // namespace fakes
