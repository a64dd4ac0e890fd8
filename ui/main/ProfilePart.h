#pragma once

#include <functional>
#include <optional>
#include <string>

#include "profiles/ProfileStore.h"
#include "profiles/ProfileSwitch.h"
#include "ui/main/MainWindowPart.h"
#include "ui/main/WindowClassesEdit.h"

class QMenu;
class WindowFollower;
namespace kit {
class SComboBox;
class SShellNotifyIcon;
}  // namespace kit

// The main window's profiles: the "Profile" drop-down lists them and switches on a choice, the
// menu beside it adds, duplicates, renames and deletes them and edits the window classes that
// make one active; the tray menu lists them too. A switch from here, the command line or a
// window change releases what is held, loads the new files, sends the key list and
// then the lighting; the virtual device stays.
class ProfilePart final : public IMainWindowPart, private IProfileTarget {
public:
    // Commands of the profile menu.
    static constexpr int kCommandAdd = 201;
    static constexpr int kCommandDuplicate = 202;
    static constexpr int kCommandRename = 203;
    static constexpr int kCommandDelete = 204;
    static constexpr int kCommandWindowClasses = 205;
    // The tray menu's profile entries: this plus the index in the sorted list, from 1.
    static constexpr int kCommandProfileBase = 300;

    explicit ProfilePart(MainWindowContext& context) : context_(context) {}

    // The store the window works on; without one the drop-down keeps its layout entry.
    void UseStore(ProfileStore& store) { store_ = &store; }
    ProfileStore* Store() const { return store_; }
    // What follows the active window and the desktop it hears it from, which the menu names;
    // without one the menu says switching by window is not available here. Where the desktop
    // reports windows through an extension of ours, `offExtension` gives its id while it is
    // off (asked each time the menu shows), else nothing.
    void UseWindowFollower(WindowFollower* follower, std::wstring desktop,
                           std::function<std::wstring()> offExtension = {}) {
        follower_ = follower;
        followedDesktop_ = std::move(desktop);
        offExtension_ = std::move(offExtension);
    }
    ProfileError Switch(const std::wstring& name, ProfileStore::Reason reason);

    void FindControls(kit::SHostWnd& window) override;
    void Start() override { FillList(); }
    bool OnEvent(kit::Event& event) override;
    bool OnCommand(int id) override;

    kit::SComboBox* List() const { return list_; }

private:
    bool Busy() const override;
    void ReleaseKeys() override;
    void ReloadTables() override;
    void SendKeyList() override;
    void HandOver() override;
    void ShowProfile() override;

    void FillList();
    void OnChosen(int index);
    void ShowMenu();
    // The profiles in the tray menu, below its first separator, the active one checked.
    void AddTrayEntries(QMenu& menu) const;
    bool OnProfileMenuCommand(int id);
    void EditActiveWindowClasses();
    // Where windows are followed now, as the menu and the dialog tell it.
    WindowFollowing Following() const;
    // Deletes the active profile after asking, switching to another one first.
    void RemoveActive();
    // The name typed into a small dialog; nothing when cancelled.
    std::optional<std::wstring> AskName(const std::wstring& title, const std::wstring& initial);
    // Shows why an operation failed; nothing for success. Answers whether it succeeded.
    bool Report(ProfileError error);

    MainWindowContext& context_;
    ProfileStore* store_ = nullptr;
    WindowFollower* follower_ = nullptr;
    std::wstring followedDesktop_;
    std::function<std::wstring()> offExtension_;
    kit::SComboBox* list_ = nullptr;
    kit::SShellNotifyIcon* tray_ = nullptr;
};
