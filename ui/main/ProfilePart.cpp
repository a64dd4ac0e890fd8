/*
 * Connects the profile store to the main window. The drop-down, the menu button and the tray menu
 * each lead to Switch or to a store operation, and Report turns every ProfileError into a
 * translated warning box. As the IProfileTarget, it gives SwitchProfile these steps: the modal
 * check, releasing keys through the engine, reloading the data files from the store's folder,
 * sending the key list, handing over, and redrawing the list, the key marks and the lighting.
 * Without a store, the commands, the list and the tray entries do nothing.
 */
#include "ui/main/ProfilePart.h"

#include <pugixml.hpp>

#include <algorithm>

#include <QApplication>
#include <QMenu>

#include "profiles/DataFiles.h"
#include "profiles/WindowFollower.h"
#include "ui/controls/CoordButtonImage.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SButton.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SMenu.h"
#include "ui/kit/SMessageBox.h"
#include "ui/kit/SShellNotifyIcon.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/KeyMarks.h"
#include "ui/main/MainPanels.h"
#include "ui/main/ProfileNameDialog.h"
#include "ui/main/WindowClassesEdit.h"

namespace {

constexpr const wchar_t* kListName = L"cbx_in_lv";
constexpr const wchar_t* kMenuButtonName = L"btn_profile_menu";
constexpr const wchar_t* kTrayName = L"tray";

// Answers the text unchanged when no kit application is current.
std::wstring Translated(std::wstring_view text) {
    kit::SApplication* app = kit::SApplication::Current();
    return app ? app->Translators().Translate(L"", text) : std::wstring(text);
}

}  // namespace

ProfileError ProfilePart::Switch(const std::wstring& name, ProfileStore::Reason reason) {
    // Without a store there is nothing to switch to, so every name counts as missing.
    if (!store_) {
        return ProfileError::kNoSuchProfile;
    }
    const ProfileError error = SwitchProfile(*store_, *this, name, reason);
    if (error != ProfileError::kNone) {
        FillList();  // the drop-down may show a choice that did not happen
    }
    return error;
}

void ProfilePart::FindControls(kit::SHostWnd& window) {
    list_ = window.FindChildByName2<kit::SComboBox>(kListName);
    if (list_) {
        // Only the user's choice switches; the list's own changes (filling it) do not.
        QObject::connect(list_, &QComboBox::activated, [this](int index) { OnChosen(index); });
    }
    tray_ = window.FindChildByName2<kit::SShellNotifyIcon>(kTrayName);
    if (tray_) {
        tray_->SetMenuFiller([this](QMenu& menu) { AddTrayEntries(menu); });
    }
}

bool ProfilePart::OnEvent(kit::Event& event) {
    if (event.kind == kit::EventKind::Command && event.name == kMenuButtonName) {
        ShowMenu();
        return true;
    }
    return false;
}

bool ProfilePart::OnCommand(int id) {
    if (!store_) {
        return false;
    }
    // Ids above the base are tray entries. For example, id 303 gives index 2, the third name of
    // List(). An id past the list's end answers false, so another part may take it.
    if (id > kCommandProfileBase) {
        const std::vector<std::wstring> names = store_->List();
        const size_t index = id - kCommandProfileBase - 1;
        if (index >= names.size()) {
            return false;
        }
        Report(Switch(names[index], ProfileStore::Reason::kByHand));
        return true;
    }
    // Covers the profile menu ids 201 to 205. After any of them the follower rereads its classes
    // and the list is refilled, even when the user cancelled the dialog.
    if (!OnProfileMenuCommand(id)) {
        return false;
    }
    // A profile renamed or deleted takes its window classes along.
    if (follower_) {
        follower_->ReloadClasses();
    }
    FillList();
    return true;
}

bool ProfilePart::OnProfileMenuCommand(int id) {
    if (id < kCommandAdd || id > kCommandWindowClasses) {
        return false;
    }
    const std::wstring active = store_->Active();
    if (id == kCommandAdd) {
        const auto name = AskName(L"New profile", L"");
        // The new profile is switched to only when the store added it. A failure is shown once and
        // the switch is skipped.
        if (name && Report(store_->Add(*name))) {
            Report(Switch(*name, ProfileStore::Reason::kByHand));
        }
    } else if (id == kCommandDuplicate) {
        // The proposed name is the active one with " (2)" appended, e.g. "Games" becomes "Games
        // (2)".
        const auto name = AskName(L"Duplicate profile", active + L" (2)");
        if (name && Report(store_->Duplicate(active, *name))) {
            Report(Switch(*name, ProfileStore::Reason::kByHand));
        }
    } else if (id == kCommandRename) {
        const auto name = AskName(L"Rename profile", active);
        // An unchanged name skips the store, so renaming a profile to its own name raises no
        // error.
        if (name && *name != active) {
            Report(store_->Rename(active, *name));
        }
    } else if (id == kCommandDelete) {
        RemoveActive();
    } else {
        // Only kCommandWindowClasses is left in the accepted range here.
        EditActiveWindowClasses();
    }
    return true;
}

void ProfilePart::EditActiveWindowClasses() {
    if (!follower_) {
        return;
    }
    const std::wstring profile = store_->Active();
    // Any false answer from the editor is shown as a file system error.
    if (!EditWindowClasses(context_.window, profile, store_->FolderOf(profile),
                           follower_->OpenWindows(), Following())) {
        Report(ProfileError::kFileSystem);
    }
}

WindowFollowing ProfilePart::Following() const {
    // The extension id is asked for on each call, so the menu and the dialog show its present
    // state. With no callback, the id is an empty string.
    return {followedDesktop_, offExtension_ ? offExtension_() : std::wstring()};
}

void ProfilePart::RemoveActive() {
    const std::vector<std::wstring> names = store_->List();
    // The last profile cannot be deleted, since there would be nothing to switch to first.
    if (names.size() < 2) {
        Report(ProfileError::kLastProfile);
        return;
    }
    const std::wstring active = store_->Active();
    const std::wstring question = Translated(L"Delete the profile") + L" \"" + active + L"\"?";
    if (kit::SMessageBox(&context_.window, question, Translated(L"Warning"),
                         kit::MessageButtons::OkCancel, kit::kIdCancel) != kit::kIdOk) {
        return;
    }
    // The program moves to another profile first, as a switch does; then the folder goes.
    const std::wstring& other = names.front() == active ? names[1] : names.front();
    // The folder is removed only after the switch succeeded, so a failed switch leaves the profile
    // in place.
    if (Report(Switch(other, ProfileStore::Reason::kByHand))) {
        Report(store_->Remove(active));
    }
}

bool ProfilePart::Busy() const {
    // A modal window (the key function dialog, a question) works on the tables in memory.
    return QApplication::activeModalWidget() != nullptr;
}

void ProfilePart::ReleaseKeys() {
    context_.engine.BeginProfileSwitch();
}

void ProfilePart::ReloadTables() {
    ReloadDataFiles(pugi::as_wide(store_->DataFolder().string()));
}

void ProfilePart::SendKeyList() {
    context_.engine.UpdateFilterKeys();
}

void ProfilePart::HandOver() {
    context_.engine.FinishProfileSwitch();
}

void ProfilePart::ShowProfile() {
    FillList();
    if (CoordButtonImage* picture = context_.window.KeyboardPicture()) {
        // Keys the new profile leaves unassigned must not keep the old marks or labels.
        ClearKeyMarks(*picture);
    }
    context_.window.MarkAssignedKeys();
    context_.window.Panels().Panel().ShowAndSendCurrent();
}

void ProfilePart::FillList() {
    // The tray tip names the active profile even when the window has no drop-down.
    if (tray_ && store_) {
        tray_->SetTipDetail(store_->Active());
    }
    if (!list_ || !store_) {
        return;
    }
    // Rebuilt from the store's list each time, with the active name selected as it is added.
    list_->ResetContent();
    for (const std::wstring& name : store_->List()) {
        const int index = list_->AddItem(name);
        if (name == store_->Active()) {
            list_->SetCurSel(index, false);
        }
    }
}

void ProfilePart::OnChosen(int index) {
    // A negative index from the signal means no item, so nothing switches.
    if (!list_ || index < 0) {
        return;
    }
    // The item's text is used as the profile name, so the list must hold the names exactly as the
    // store gives them.
    Report(Switch(list_->GetItemText(index), ProfileStore::Reason::kByHand));
}

void ProfilePart::ShowMenu() {
    auto* button = context_.window.FindChildByName2<kit::SButton>(kMenuButtonName);
    kit::SMenu menu;
    // A missing button or menu resource leaves the click without effect.
    if (!button || !menu.LoadMenu(L"smenu:menu_profile")) {
        return;
    }
    const WindowFollowing following = Following();
    // Without a follower the entry gets a null following, which the label code takes to mean
    // switching by window is unavailable.
    LabelWindowClassesEntry(menu.Menu(), kCommandWindowClasses, follower_ ? &following : nullptr);
    menu.PopupAt(button->Widget(), context_.window);
}

void ProfilePart::AddTrayEntries(QMenu& menu) const {
    if (!store_) {
        return;
    }
    const QList<QAction*> actions = menu.actions();
    // The entries go just before the action that follows the first separator, or before the first
    // action when there is no separator. A separator then closes the block below them. For
    // example, [Show, separator, Close] becomes [Show, separator, profiles, separator, Close]. If
    // the separator is last, value() gives null and the entries are appended.
    const auto separator = std::find_if(actions.begin(), actions.end(), [](const QAction* action) {
        return action->isSeparator();
    });
    QAction* first = separator == actions.end() ? actions.value(0)
                                                : actions.value(separator - actions.begin() + 1);
    int command = kCommandProfileBase;
    for (const std::wstring& name : store_->List()) {
        auto* entry = new QAction(QString::fromStdWString(name), &menu);
        // Ids run from kCommandProfileBase + 1 in list order, which matches the index OnCommand
        // takes back out.
        entry->setData(++command);
        entry->setCheckable(true);
        entry->setChecked(name == store_->Active());
        menu.insertAction(first, entry);
    }
    menu.insertSeparator(first);
}

std::optional<std::wstring> ProfilePart::AskName(const std::wstring& title,
                                                 const std::wstring& initial) {
    // The title and label are translated, while the initial name is shown as given.
    const std::optional<QString> name = AskProfileName(
        &context_.window, QString::fromStdWString(Translated(title)),
        QString::fromStdWString(Translated(L"Profile name:")), QString::fromStdWString(initial));
    if (!name) {
        return std::nullopt;
    }
    return name->toStdWString();
}

bool ProfilePart::Report(ProfileError error) {
    // Success shows nothing. Every error is shown through its translated text in a warning box
    // owned by the window.
    if (error == ProfileError::kNone) {
        return true;
    }
    kit::SMessageBox(&context_.window, Translated(pugi::as_wide(ProfileErrorText(error))),
                     Translated(L"Warning"), kit::MessageButtons::Ok);
    return false;
}
