/*
 * The main window builds its collaborators in order and hands the panels, key assignment and
 * profiles to a list of parts. Named commands are handled by the window itself. Other events,
 * commands and key clicks go to each part in turn until one takes them, while device changes reach
 * every part. Start-up finds controls, connects every part, then starts the parts with keyboard
 * output held. Teardown releases the collaborators in a fixed order.
 */
#include "ui/main/CMainDlg.h"

#include "engine/VHidev.h"
#include "hid/HidDiscovery.h"
#include "keymap/KeyRecordTable.h"
#include "lighting/LedEffectTable.h"
#include "lighting/SideLightTable.h"
#include "platform/DataFolder.h"
#include "platform/Trace.h"
#include "ui/controls/CoordButtonImage.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SButton.h"
#include "ui/kit/SMenu.h"
#include "ui/kit/TrayHiding.h"
#include "ui/main/AutostartChoice.h"
#include "ui/main/InstanceMark.h"
#include "ui/main/KeyMarks.h"
#include "ui/main/LanguageChoice.h"
#include "ui/main/MainPanels.h"

CMainDlg::CMainDlg()
    : kit::SHostWnd(kLayout),
      filterChannel_(std::make_unique<FilterChannel>()),
      engine_(std::make_unique<KeyActionEngine>(KeyRecordTable::Instance(), VHidev::Instance(),
                                                *filterChannel_)),
      delayedTasks_(std::make_unique<RunableThread<0>>()),
      lighting_(keyboard_, LedEffectTable::Instance(), SideLightTable::Instance()),
      context_{*this,           keyboard_, lighting_,     keyboardWriter_,
               *filterChannel_, *engine_,  *delayedTasks_},
      panels_(std::make_unique<MainPanels>(context_)) {
    // The order in which parts are added decides which part sees events, commands and key clicks
    // first.
    AddPart(*panels_);
    AddPart(keyAssignment_);
    AddPart(profiles_);
}

CMainDlg::~CMainDlg() {
    // The device monitor stops first, so no further device changes are posted. The channel is
    // released after the engine that observes it.
    deviceMonitor_.reset();
    VHidev::Instance().ReleaseAll();
    delayedTasks_.reset();
    // Takes itself off the channel first, so no key event starts the player again.
    engine_.reset();
    filterChannel_.reset();
}

int CMainDlg::OnInitDialog() {
    kit::SApplication* app = kit::SApplication::Current();
    // Without an application the instance name is empty.
    instanceName_ = app ? InstanceName(*app) : std::wstring();
    SetInstanceMark(*this, instanceName_);
    WatchDevices();

    keyboardPicture_ = FindChildByName2<CoordButtonImage>(L"img_keyboard");
    // The window takes keyboard-picture clicks itself and passes them on to the parts.
    if (keyboardPicture_) {
        keyboardPicture_->SetClickListener(this);
    }
    // All parts find their controls before any part connects.
    for (IMainWindowPart* part : parts_) {
        part->FindControls(*this);
    }
    lighting_.StampLastCommandTime();
    for (IMainWindowPart* part : parts_) {
        if (!part->Connect()) {
            // A part that fails to connect ends start-up. Later parts are not connected, nothing
            // is started, and the filter channel is not opened. The return value is 0 either way.
            return 0;
        }
    }
    MarkAssignedKeys();
    // The start-up lighting is queued in its order now and goes out once the window is up:
    // the window does not wait for the pacing between those reports.
    keyboardWriter_.Hold();
    for (IMainWindowPart* part : parts_) {
        part->Start();
    }
    StartFilterChannel();
    // Posting delays the release until the event loop runs this task, after initialisation has
    // returned.
    Poster().Post([this] { keyboardWriter_.Release(); });
    return 0;
}

void CMainDlg::WatchDevices() {
    const kit::HostPoster poster = Poster();
    deviceMonitor_ = RegisterDeviceInterfaceNotification(
        [this, poster](platform::DeviceChange change, const std::wstring& path) {
            // Each change is posted, so OnDeviceChange runs through the window's poster rather
            // than inside the notification callback.
            poster.Post([this, change, path] { OnDeviceChange(change, path); });
        });
}

void CMainDlg::StartFilterChannel() {
    // The engine is added as an observer before the device is opened and monitored.
    filterChannel_->AddObserver(engine_.get(), &KeyActionEngine::OnFilterKeyEvent);
    filterChannel_->Device().Open();
    filterChannel_->StartMonitor();
    engine_->UpdateFilterKeys();
}

void CMainDlg::OnDestroy() {
    RemoveInstanceMark(*this, instanceName_);
}

void CMainDlg::showEvent(QShowEvent* event) {
    platform::Trace("main window: shown\n");
    kit::SHostWnd::showEvent(event);
}

void CMainDlg::hideEvent(QHideEvent* event) {
    platform::Trace("main window: hidden\n");
    kit::SHostWnd::hideEvent(event);
}

bool CMainDlg::OnEvent(kit::Event& event) {
    // Named commands are tried before the parts, and only for command events.
    if (event.kind == kit::EventKind::Command && OnNamedCommand(event.name)) {
        return true;
    }
    for (IMainWindowPart* part : parts_) {
        if (part->OnEvent(event)) {
            return true;
        }
    }
    return kit::SHostWnd::OnEvent(event);
}

bool CMainDlg::OnNamedCommand(const std::wstring& name) {
    if (name == L"btn_more") {
        ShowMoreMenu();
    } else if (name == L"btn_close") {
        DestroyWindow();
    } else if (name == L"btn_min") {
        kit::HideToTray(*this);
    } else if (name == L"btn_max") {
        showMaximized();
    } else if (name == L"btn_restore") {
        showNormal();
    } else if (name == L"zh_cn") {
        SwitchLanguage(Language::Chinese);
    } else if (name == L"jp") {
        // The name "jp" selects Language::English here.
        SwitchLanguage(Language::English);
    } else {
        return false;
    }
    return true;
}

void CMainDlg::OnCommand(int id) {
    if (id == kCommandClose) {
        // Like the system's close request, after the menu that carried it has gone.
        Poster().Post([this] { close(); });
        return;
    }
    if (id == kCommandAutostart) {
        ToggleAutostart();
        return;
    }
    if (id == kCommandShowWindow) {
        kit::BringBackWithModal(*this);
        return;
    }
    // Other ids go to the parts in order, and an id that no part takes is ignored.
    for (IMainWindowPart* part : parts_) {
        if (part->OnCommand(id)) {
            return;
        }
    }
}

void CMainDlg::OnDeviceChange(platform::DeviceChange change, const std::wstring& path) {
    for (IMainWindowPart* part : parts_) {
        // Every part sees every change, and no part can stop the others from seeing it.
        part->OnDeviceChange(change, path);
    }
}

bool CMainDlg::OnCoordButtonClick(int keyId, const std::wstring& keyName, int transition,
                                  unsigned /*keyFlags*/, int /*x*/, int /*y*/) {
    for (IMainWindowPart* part : parts_) {
        if (part->OnKeyClick(keyId, keyName, transition)) {
            // The first part that takes the click ends the loop. The method returns false in every
            // case.
            break;
        }
    }
    return false;
}

void CMainDlg::ShowMoreMenu() {
    auto* button = FindChildByID2<kit::SImageButton>(kMoreButtonId);
    if (!button) {
        return;
    }
    kit::SMenu menu;
    // If the menu does not load, no menu appears. The autostart check is set before the popup
    // shows.
    if (menu.LoadMenu(L"smenuex:menu_more")) {
        ShowAutostartState(menu.Menu(), kCommandAutostart);
        menu.PopupAt(button->Widget(), *this);
    }
}

bool CMainDlg::SwitchLanguage(Language language) {
    kit::SApplication* app = kit::SApplication::Current();
    // Without an application, or when the switch fails, nothing is saved and false is returned.
    if (!app || !::SwitchLanguage(*app, *this, language)) {
        return false;
    }
    // The program folder is read-only when installed: the choice is the user's to keep.
    SaveLanguageChoice(platform::DataFilePath(kLanguageChoiceFile), language);
    return true;
}

void CMainDlg::MarkAssignedKeys() {
    kit::SApplication* app = kit::SApplication::Current();
    // Keys are marked only when both the keyboard picture and an application exist.
    if (keyboardPicture_ && app) {
        ::MarkAssignedKeys(*keyboardPicture_, KeyRecordTable::Instance().Records(),
                           app->Translators());
    }
}

// This method and those below only forward to the effect, status or reset panel of the panels.
void CMainDlg::ShowEffect(bool reselect) {
    panels_->Panel().ShowEffect(reselect);
}

void CMainDlg::ReadEffectControls() {
    panels_->Panel().ReadEffectControls();
}

void CMainDlg::OnEffectSelected() {
    panels_->Panel().OnEffectSelected();
}

void CMainDlg::OnEffectControlChanged() {
    panels_->Panel().OnEffectControlChanged();
}

void CMainDlg::ShowSideLight(bool reselect) {
    panels_->Panel().ShowSideLight(reselect);
}

void CMainDlg::OnSideModeSelected() {
    panels_->Panel().OnSideModeSelected();
}

void CMainDlg::OnSideLevelChanged() {
    panels_->Panel().OnSideLevelChanged();
}

void CMainDlg::ShowFirmwareVersion() {
    panels_->Status().ShowFirmwareVersion();
}

void CMainDlg::CheckFirmwareUpgrade() {
    panels_->Status().CheckFirmwareUpgrade();
}

void CMainDlg::RestoreFactory() {
    panels_->Reset().RestoreFactory();
}
