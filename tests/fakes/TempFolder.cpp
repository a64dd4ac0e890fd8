/*
 * Provides a per-test temporary folder and small file helpers. TempFolder makes a uniquely named
 * folder under the system temp directory and removes it recursively when destroyed. TempFolderTest
 * points the program directory and data folder at that folder for each test. In TearDown it resets
 * both, along with any write fault.
 */
#include "fakes/TempFolder.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/DataFolder.h"
#include "platform/ProgramDir.h"

namespace fakes {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vhk-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place. On failure path_ stays empty, which SetUp asserts
    // against.
    if (::mkdtemp(pattern.data())) {
        path_ = pattern;
    }
}

TempFolder::~TempFolder() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

std::size_t TempFolder::EntryCount() const {
    std::error_code error;
    // A missing or unreadable folder sets error and yields an end iterator, so the count is 0.
    const auto count = std::distance(std::filesystem::directory_iterator(path_, error), {});
    return static_cast<std::size_t>(count);
}

std::optional<std::string> ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::filesystem::path& path) {
    // symlink_status does not follow links, so a dangling symbolic link still counts as existing.
    return std::filesystem::symlink_status(path).type() != std::filesystem::file_type::not_found;
}

std::vector<std::filesystem::path> EntriesStartingWith(const std::filesystem::path& folder,
                                                       const std::string& prefix) {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // rfind starting at position 0 can only match at the start, so this is a prefix test.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            entries.push_back(entry.path());
        }
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

void TempFolderTest::SetUp() {
    // Stops the test when the temporary folder could not be made, before the empty path is
    // installed anywhere.
    ASSERT_FALSE(dir_.empty());
    platform::SetProgramDirectoryForTesting(dir_.wstring());
    platform::SetDataFolderForTesting(dir_.wstring());
}

void TempFolderTest::TearDown() {
    platform::SetWriteFaultForTesting(std::nullopt);
    platform::SetProgramDirectoryForTesting(L"");
    platform::SetDataFolderForTesting(L"");
}

}  // namespace fakes
