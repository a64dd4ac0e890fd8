/*
 * Points the four tables' saves at the background saver for as long as this object lives, and back
 * at the immediate saver when it ends.
 */
#include "profiles/BackgroundDataSaves.h"

#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "lighting/LedEffectTable.h"
#include "lighting/SideLightTable.h"

namespace {

void SaveTablesThrough(platform::IFileSaver& saver) {
    MacroLibrary::Instance().SaveThrough(saver);
    KeyRecordTable::Instance().SaveThrough(saver);
    SideLightTable::Instance().saveThrough(saver);
    LedEffectTable::Instance().saveThrough(saver);
}

}  // namespace

BackgroundDataSaves::BackgroundDataSaves() {
    SaveTablesThrough(saver_);
}

// Member destructors run after this body, so the tables have stopped handing saves to saver_
// before it is destroyed.
BackgroundDataSaves::~BackgroundDataSaves() {
    SaveTablesThrough(platform::ImmediateFileSaver::Instance());
}
