#pragma once

#include <string>

#include "keymap/KeyRecord.h"
#include "keymap/KeyRecordList.h"

class CoordButtonImage;

namespace kit {
class STranslatorMgr;
}

// The label of an assigned key on the keyboard picture: the record's name, and when it has a
// function name, " : " and that name translated (empty context; untranslated texts stay).
std::wstring KeyLabel(const KeyRecord& record, const kit::STranslatorMgr& translators);

// No key marked or labelled: before the marks of another table (a profile switch, a reset).
void ClearKeyMarks(CoordButtonImage& picture);
// Marks and labels one key of the picture from its record (key id: low 16 bits of the code).
void MarkAssignedKey(CoordButtonImage& picture, const KeyRecord& record,
                     const kit::STranslatorMgr& translators);
// Every record in table order; keys without a record keep their marks and labels.
void MarkAssignedKeys(CoordButtonImage& picture, const KeyRecordList& records,
                      const kit::STranslatorMgr& translators);
