#pragma once

#include <string>

#include "engine/FilterChannel.h"
#include "engine/KeyActionEngine.h"
#include "engine/RunableThread.h"
#include "hid/HidDevice.h"
#include "lighting/KeyboardWriter.h"
#include "lighting/LightingCommands.h"
#include "platform/HidPlatform.h"
#include "ui/kit/Event.h"

class CMainDlg;
namespace kit {
class SHostWnd;
}

// What the main window owns and lends to its parts (lighting panel, device status, key
// assignment). The window outlives its parts' use of these.
struct MainWindowContext {
    CMainDlg& window;
    HidDevice& keyboard;
    LightingCommands& lighting;
    IKeyboardWriter& keyboardWriter;  // every report to the keyboard, in order
    FilterChannel& filterChannel;
    KeyActionEngine& engine;
    RunableThread<0>& delayedTasks;
};

// One responsibility of the main window, plugged into its initialisation and its maps. The
// window hands every hook to its parts in the order they were added; the first part that
// answers true has handled the event or command.
class IMainWindowPart {
public:
    virtual ~IMainWindowPart() = default;

    // Finds the part's controls; a control that is missing or of another class stays unset.
    virtual void FindControls(kit::SHostWnd& window) = 0;
    // The initialisation runs, after every part found its controls: Connect of each part
    // (false stops the initialisation: the part has destroyed the window, e.g. no keyboard),
    // the key marks, Start of each part, then the filter channel and its list of keys.
    virtual bool Connect() { return true; }
    virtual void Start() {}
    // A kit event that the window's own event map did not take.
    virtual bool OnEvent(kit::Event& /*event*/) { return false; }
    // A click on a key of the keyboard picture (transition 0 press, 1 release).
    virtual bool OnKeyClick(int /*keyId*/, const std::wstring& /*keyName*/, int /*transition*/) {
        return false;
    }
    // A menu command (the "more" menu, the tray menu) other than the window's own.
    virtual bool OnCommand(int /*id*/) { return false; }
    // An arrival or removal of a HID interface, on the user-interface thread.
    virtual void OnDeviceChange(platform::DeviceChange /*change*/, const std::wstring& /*path*/) {}
};
