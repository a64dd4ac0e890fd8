/*
 * Runs once for each data file. It saves once, then sets a write fault at half the saved size and
 * checks that the failing save leaves the earlier file byte for byte, with no other file in the
 * folder. TearDown clears the fault so it cannot reach later tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fakes/TempFolder.h"
#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "platform/AtomicFile.h"

namespace {

using fakes::ReadText;

enum class DataFile { kMacro, kRecord };

class InterruptedSaveTest : public fakes::TempFolderTest,
                            public ::testing::WithParamInterface<DataFile> {
protected:
    void TearDown() override {
        platform::SetWriteFaultForTesting(std::nullopt);
        fakes::TempFolderTest::TearDown();
    }

    void Bind(const std::wstring& path) {
        // The file does not exist yet, so the load result is ignored. The call binds the path that
        // Save writes.
        GetParam() == DataFile::kMacro ? library_.Load(path) : table_.Load(path);
    }

    // Every call changes what the file will hold, then saves.
    bool ChangeAndSave() {
        if (GetParam() == DataFile::kMacro) {
            library_.repeat += 1;
            return library_.Save();
        }
        // A new code on each call makes each save's content differ.
        table_.AddOrReplace(KeyRecord{nextCode_++, 0, 2, 1, L"key", L"group", {}});
        return table_.Save();
    }

    MacroLibrary library_;
    KeyRecordTable table_;
    uint32_t nextCode_ = 0x70004;
};

TEST_P(InterruptedSaveTest, KeepsThePreviousFileWhole) {
    const std::wstring path = PathOf("data.xml");
    Bind(path);
    ASSERT_TRUE(ChangeAndSave());
    const std::string before = ReadText(path).value_or("");

    // Half the size of the first save, so the fault strikes partway through the second write.
    platform::SetWriteFaultForTesting(before.size() / 2);
    EXPECT_FALSE(ChangeAndSave());

    EXPECT_EQ(ReadText(path), before);
    // Exactly one file means no partial or temporary file was left behind.
    EXPECT_EQ(FileCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, InterruptedSaveTest,
                         ::testing::Values(DataFile::kMacro, DataFile::kRecord),
                         [](const auto& info) {
                             return info.param == DataFile::kMacro ? "Macro" : "Record";
                         });

}  // namespace
