#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "FakeFilterPeer.h"
#include "KitFixture.h"
#include "ShippedFolder.h"
#include "TestClocks.h"
#include "config/AppConfig.h"
#include "engine/FilterChannel.h"
#include "keymap/MacroLibrary.h"
#include "ui/keydlg/MacroRecordDlg.h"

// The key function dialog with its window built and initialised as a modal run does, but
// without the modal loop, so a test can drive it step by step.
class OpenDialog : public MacroRecordDlg {
public:
    using MacroRecordDlg::MacroRecordDlg;
    using MacroRecordDlg::OnInitDialog;
};

// Everything the dialog works with: the shipped resource folder (the dialog's layout as the
// program loads it), a library saved in the program folder, a configuration with two media keys
// and two key combinations, a filter channel over a fake driver and a clock the test moves.
class KeyDlgHarness {
public:
    KeyDlgHarness();
    ~KeyDlgHarness();

    // Builds, initialises and shows the dialog for the key A.
    OpenDialog& Open();
    // The same for a key that has `record` assigned.
    OpenDialog& OpenOn(const KeyRecord& record);
    OpenDialog& Dialog() { return *dialog_; }
    void Close() { dialog_.reset(); }

    template <typename T>
    T* Find(const wchar_t* name) {
        return dialog_->FindChildByName2<T>(name);
    }
    // Sends a command event from the named control, as its click does.
    void Command(const wchar_t* name);

    // One key event from the driver, handled by the dialog before this returns; false when the
    // channel did not ask for one.
    bool Key(uint32_t code, bool pressed);
    // The dialog's clock.
    void Advance(uint64_t ms) { clock.Advance(ms); }
    // The text of macro.xml on disk.
    std::string SavedLibrary() const;
    // How many requests of `code` the driver saw.
    std::size_t RequestCount(uint32_t code) const;

    ShippedFolder folder;
    std::unique_ptr<kit::SApplication> app;
    MacroLibrary library;
    AppConfig config;
    ManualClock clock;
    FakeFilterPeer peer;
    FilterChannel channel;
    MacroRecordDlg::KeyNames keys{{4, L"A"}};

private:
    OpenDialog& OpenOn(const std::optional<KeyRecord>& record);

    std::unique_ptr<OpenDialog> dialog_;
};

// Once the next message box is up, keeps its text in `text` and answers it with OK. A box
// that does not come is a failure unless it `mayNotCome`.
void AnswerNextMessage(std::wstring& text, bool mayNotCome = false);
