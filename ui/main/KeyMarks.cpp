/*
 * Marks and labels the keys of the keyboard picture that have a record, or clears every mark and
 * label at once. The table-wide marking is one MarkAssignedKey call per record.
 */
#include "ui/main/KeyMarks.h"

#include "ui/controls/CoordButtonImage.h"
#include "ui/kit/Translator.h"

namespace {

// The marker value given to an assigned key; ClearKeyMarks sets 0 instead.
constexpr std::uint32_t kAssignedMark = 1;

}  // namespace

std::wstring KeyLabel(const KeyRecord& record, const kit::STranslatorMgr& translators) {
    if (record.group.empty()) {
        return record.name;
    }
    return record.name + L" : " + translators.Translate(L"", record.group);
}

void ClearKeyMarks(CoordButtonImage& picture) {
    picture.SetKeyMarker(CoordButtonImage::kAllKeys, 0);
    picture.SetKeyLabel(CoordButtonImage::kAllKeys, L"");
}

void MarkAssignedKey(CoordButtonImage& picture, const KeyRecord& record,
                     const kit::STranslatorMgr& translators) {
    // The upper 16 bits are dropped: code 0x0002001E gives key id 0x1E (30).
    const int keyId = static_cast<int>(record.code & 0xFFFF);
    picture.SetKeyMarker(keyId, kAssignedMark);
    picture.SetKeyLabel(keyId, KeyLabel(record, translators));
}

void MarkAssignedKeys(CoordButtonImage& picture, const KeyRecordList& records,
                      const kit::STranslatorMgr& translators) {
    for (const KeyRecord& record : records) {
        MarkAssignedKey(picture, record, translators);
    }
}
