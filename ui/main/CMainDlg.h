#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/FilterChannel.h"
#include "engine/KeyActionEngine.h"
#include "engine/RunableThread.h"
#include "hid/HidDevice.h"
#include "lighting/KeyboardWriter.h"
#include "lighting/LightingCommands.h"
#include "platform/HidPlatform.h"
#include "ui/controls/ICoordButtonClickListener.h"
#include "ui/kit/SHostWnd.h"
#include "ui/main/KeyAssignmentPart.h"
#include "ui/main/LanguageSwitch.h"
#include "ui/main/MainWindowPart.h"
#include "ui/main/ProfilePart.h"

class CoordButtonImage;
class MainPanels;

// The main window: owner of everything that talks to hardware at run time (the keyboard, the
// filter channel, the key action engine with its macro player, the delayed-task worker). It
// routes commands, menu choices and device changes, first through its own maps, then to its
// parts (lighting panel, device status, key assignment), which plug in through AddPart.
class CMainDlg : public kit::SHostWnd, public ICoordButtonClickListener {
public:
    static constexpr const wchar_t* kLayout = L"LAYOUT:XML_MAINWND";
    static constexpr int kMoreButtonId = 0x10001;
    static constexpr int kCommandClose = 6;
    static constexpr int kCommandAutostart = 7;
    static constexpr int kCommandShowWindow = 8;

    CMainDlg();
    // ReleaseAll on the virtual device, then the delayed tasks, the macro player and the
    // filter channel stop, in that order.
    ~CMainDlg() override;

    // The initialisation (the entry point runs it before the window shows); answers 0.
    int OnInitDialog();
    void OnCommand(int id);
    void OnDeviceChange(platform::DeviceChange change, const std::wstring& path);

    bool OnEvent(kit::Event& event) override;
    void OnMenuCommand(int id) override { OnCommand(id); }
    bool OnCoordButtonClick(int keyId, const std::wstring& keyName, int transition,
                            unsigned keyFlags, int x, int y) override;

    void ShowMoreMenu();
    bool SwitchLanguage(Language language);
    void MarkAssignedKeys();

    // The lighting panel, the device status and the factory reset.
    void ShowEffect(bool reselect);
    void ReadEffectControls();
    void OnEffectSelected();
    void OnEffectControlChanged();
    void ShowSideLight(bool reselect);
    void OnSideModeSelected();
    void OnSideLevelChanged();
    void ShowFirmwareVersion();
    void CheckFirmwareUpgrade();
    void RestoreFactory();
    MainPanels& Panels() { return *panels_; }

    MainWindowContext& Context() { return context_; }
    CoordButtonImage* KeyboardPicture() const { return keyboardPicture_; }
    ProfilePart& Profiles() { return profiles_; }

protected:
    void OnInitWindow() override { OnInitDialog(); }
    void OnDestroy() override;
    // Traced, so that a test or a benchmark outside the process sees the window come and go.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Parts get every hook in the order they were added; the window does not own them.
    void AddPart(IMainWindowPart& part) { parts_.push_back(&part); }

private:
    bool OnNamedCommand(const std::wstring& name);
    void WatchDevices();
    void StartFilterChannel();

    HidDevice keyboard_;
    CoordButtonImage* keyboardPicture_ = nullptr;
    // Created in this order and destroyed in reverse by the destructor, explicitly.
    std::unique_ptr<FilterChannel> filterChannel_;
    std::unique_ptr<KeyActionEngine> engine_;  // the macro player and its current record
    std::unique_ptr<RunableThread<0>> delayedTasks_;
    LightingCommands lighting_;  // lastCommandTime and firmwareVersion
    // After the keyboard and the commands it sends with, so that it ends first and sends
    // what is still queued before they go.
    KeyboardWriter keyboardWriter_;
    std::unique_ptr<platform::IDeviceMonitor> deviceMonitor_;
    std::wstring instanceName_;
    MainWindowContext context_;
    KeyAssignmentPart keyAssignment_{context_};
    ProfilePart profiles_{context_};
    std::vector<IMainWindowPart*> parts_;
    std::unique_ptr<MainPanels> panels_;
};
