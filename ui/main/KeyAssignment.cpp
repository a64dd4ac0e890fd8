/*
 * Runs the macro record dialog for a clicked key and applies its answer. OK builds and stores a
 * record and marks the key, delete removes the record and the mark, and any other answer changes
 * no record. running_ points at the open dialog and blocks a second click during its modal loop.
 * keysBeingAssigned_ holds the key's name for the dialog.
 */
#include "ui/main/KeyAssignment.h"

#include "engine/FilterChannel.h"
#include "engine/KeyActionEngine.h"
#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "ui/controls/CoordButtonImage.h"
#include "ui/keydlg/MacroRecordDlg.h"
#include "ui/kit/SApplication.h"
#include "ui/main/KeyMarks.h"
#include "ui/main/KeyRecordBuilder.h"

KeyAssignment::KeyAssignment(Parts parts) : parts_(std::move(parts)) {}

KeyAssignment::~KeyAssignment() = default;

void KeyAssignment::OnKeyClicked(int keyId, const std::wstring& keyName, int transition,
                                 bool keyboardOpen, QWidget* owner) {
    // Ignored for transition 0, with the keyboard closed, or while a dialog is already open.
    if (transition == 0 || !keyboardOpen || running_) {
        return;
    }
    CoordKey entry;
    parts_.picture.GetKeyEntry(keyId, &entry);
    // The page goes in the high 16 bits and the key id in the low 16: page 7 and key 0x04 give
    // 0x00070004.
    const uint32_t code =
        static_cast<uint32_t>(entry.page) << 16 | (static_cast<uint32_t>(keyId) & 0xFFFF);
    keysBeingAssigned_[keyId] = keyName;
    auto dialog =
        std::make_unique<MacroRecordDlg>(&parts_.picture, &keysBeingAssigned_, parts_.library,
                                         parts_.channel, parts_.config, parts_.clock);
    if (const auto record = FindRecord(code)) {
        dialog->ShowAssignedFunction(*record);
    } else {
        dialog->ShowNoFunction();
    }
    running_ = dialog.get();
    // The dialog's observer takes every key event from now on: a re-mapped key held now would
    // never see its release.
    parts_.engine.ReleaseHeldKeys();
    const int result = dialog->DoModal(owner);
    // Sent after the dialog closes, whatever its answer.
    ResumeKeyReports();
    if (result == MacroRecordDlg::kResultOk) {
        Assign(keyId, code, keyName);
    } else if (result == MacroRecordDlg::kResultDelete) {
        Remove(keyId, code);
    }
    dialog.reset();
    running_ = nullptr;
    keysBeingAssigned_.clear();
}

std::optional<KeyRecord> KeyAssignment::FindRecord(uint32_t code) const {
    // Linear scan; the first record with the code is returned as a copy.
    for (const KeyRecord& record : parts_.records.Records()) {
        if (record.code == code) {
            return record;
        }
    }
    return std::nullopt;
}

void KeyAssignment::Assign(int keyId, uint32_t code, const std::wstring& keyName) {
    // Key id 0 skips the record and the mark, but the library is still saved.
    if (keyId != 0) {
        // Only a key that got a record is marked: a mark without one would vanish at the next
        // start and promise a function the key does not have.
        if (auto record = BuildKeyRecord(parts_.library, parts_.config, code, keyName)) {
            parts_.picture.SetKeyMarker(keyId, 1);
            kit::SApplication* app = kit::SApplication::Current();
            parts_.picture.SetKeyLabel(keyId,
                                       app ? KeyLabel(*record, app->Translators()) : record->name);
            parts_.records.AddOrReplace(*record);
            parts_.records.Save();
            parts_.engine.UpdateFilterKeys();
        }
    }
    parts_.library.Save();
    parts_.engine.UpdateFilterKeys();
}

void KeyAssignment::Remove(int keyId, uint32_t code) {
    parts_.records.RemoveByCode(code);
    // Only the low 16 bits name the key in the picture.
    const int id = keyId & 0xFFFF;
    parts_.picture.SetKeyLabel(id, L"");
    parts_.picture.SetKeyMarker(id, 0);
    parts_.records.Save();
    parts_.engine.UpdateFilterKeys();
}

void KeyAssignment::ResumeKeyReports() {
    const uint32_t zero = 0;
    // A zero four-byte value with no reply buffer.
    parts_.channel.Device().Request(MacroRecordDlg::kResumeRequest, &zero, sizeof zero, nullptr, 0);
}
