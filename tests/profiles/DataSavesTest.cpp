// While the program runs, the four tables hand their saves to the saver's thread; its end
// writes what is still queued, and the tables then write at once again.
#include <gtest/gtest.h>

#include <string>

#include "fakes/TempFolder.h"
#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "lighting/LedEffectTable.h"
#include "lighting/SideLightTable.h"
#include "profiles/BackgroundDataSaves.h"
#include "profiles/DataFiles.h"

namespace {

using fakes::ReadText;

bool Holds(const std::filesystem::path& file, const std::string& text) {
    return ReadText(file).value_or("").find(text) != std::string::npos;
}

TEST(BackgroundDataSavesTest, TheEndWritesEveryTableAndLaterSavesWriteAtOnce) {
    fakes::TempFolder folder;
    const auto& dir = folder.path();
    {
        BackgroundDataSaves saves;
        LoadDataFiles(dir.wstring());
        KeyRecordTable::Instance().AddOrReplace(KeyRecord{0x1E, 0, 0, 0, L"A", L"Group 1", {}});
        MacroLibrary::Instance().AddGroup();
        LedEffectTable::Instance().setCurrent(3);
        SideLightTable::Instance().setCurrent(2);
    }
    EXPECT_TRUE(Holds(dir / "record.xml", "name=\"A\""));
    EXPECT_TRUE(Holds(dir / "macro.xml", "Group 0"));
    EXPECT_TRUE(Holds(dir / "ledeffect.xml", "sel=\"3\""));
    EXPECT_TRUE(Holds(dir / "sidemodel.xml", "sel=\"2\""));

    EXPECT_TRUE(LedEffectTable::Instance().setCurrent(4));
    EXPECT_TRUE(Holds(dir / "ledeffect.xml", "sel=\"4\""));
}

}  // namespace
