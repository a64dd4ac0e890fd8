#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "keymap/KeyRecord.h"

class AppConfig;
class CoordButtonImage;
class FilterChannel;
class IClock;
class KeyActionEngine;
class KeyRecordTable;
class MacroLibrary;
class MacroRecordDlg;
class QWidget;

// The re-assignment of one key of the keyboard picture: the key function dialog runs modally
// for it, and its outcome becomes the key's record, mark and label, the saved files and the
// filter driver's new list of keys.
class KeyAssignment {
public:
    struct Parts {
        CoordButtonImage& picture;
        MacroLibrary& library;
        KeyRecordTable& records;
        const AppConfig& config;
        FilterChannel& channel;
        // Sends the list of re-assigned keys to the filter driver, and lets go of what the
        // keys assigned so far hold before the dialog takes the key events.
        KeyActionEngine& engine;
        IClock& clock;
    };

    explicit KeyAssignment(Parts parts);
    ~KeyAssignment();
    KeyAssignment(const KeyAssignment&) = delete;
    KeyAssignment& operator=(const KeyAssignment&) = delete;

    // The picture's click on a key (transition 1: the release over the key). Runs the dialog
    // for the key while the keyboard is connected; returns once the dialog is gone.
    void OnKeyClicked(int keyId, const std::wstring& keyName, int transition, bool keyboardOpen,
                      QWidget* owner);
    // The dialog while it runs, else null.
    MacroRecordDlg* RunningDialog() const { return running_; }

private:
    std::optional<KeyRecord> FindRecord(uint32_t code) const;
    void Assign(int keyId, uint32_t code, const std::wstring& keyName);
    void Remove(int keyId, uint32_t code);
    void ResumeKeyReports();

    Parts parts_;
    std::map<int, std::wstring> keysBeingAssigned_;
    MacroRecordDlg* running_ = nullptr;
};
