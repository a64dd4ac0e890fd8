#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "config/AppConfig.h"
#include "fakes/FakeHidPlatform.h"
#include "fakes/TraceCapture.h"
#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "lighting/FakeClock.h"
#include "ui/kit/SHostWnd.h"
#include "ui/main/DeviceStatus.h"
#include "ui/main/FactoryReset.h"
#include "ui/main/KeyboardLink.h"
#include "ui/main/LightingPanel.h"

// Every call the fakes of the window, the key redirection and the messages saw, and the keyboard's
// HID calls, in one order.
using CallLog = std::vector<std::string>;

class FakeShell final : public IMainWindowShell {
public:
    explicit FakeShell(CallLog& log) : log_(log) {}
    void MarkAssignedKeys() override { log_.push_back("window:markKeys"); }
    void ClearKeyMarks() override { log_.push_back("window:clearMarks"); }
    void DestroyWindow() override { log_.push_back("window:destroy"); }
    void PostClose() override { log_.push_back("window:close"); }

private:
    CallLog& log_;
};

class FakeKeyActions final : public IKeyActions {
public:
    explicit FakeKeyActions(CallLog& log) : log_(log) {}
    void ReopenFilterDevice() override { log_.push_back("keys:reopenFilter"); }
    void UpdateFilterKeys() override { log_.push_back("keys:update"); }
    void StopPlayer() override { log_.push_back("keys:stopPlayer"); }

private:
    CallLog& log_;
};

class FakeWarnings final : public IWarnings {
public:
    explicit FakeWarnings(CallLog& log) : log_(log) {}
    int Show(const WarningMessage& message) override;
    int answer = kit::kIdOk;
    std::vector<WarningMessage> shown;

private:
    CallLog& log_;
};

// One report the keyboard took, with the fake clock's time when it was sent.
struct SentReport {
    std::vector<uint8_t> bytes;
    int64_t atMs = 0;
    bool output = false;  // written as an output report rather than set as a feature
};

// The panels of the main window over a small layout, the real keyboard link over a fake HID
// platform with one keyboard (firmware 1.0) and a fake clock, and fakes of the rest.
class PanelFixture {
public:
    static constexpr uint16_t kVendor = 0x1A2C;
    static constexpr uint16_t kProduct = 0x0E24;
    static constexpr int kInterface = 1;
    static constexpr int kCollection = 2;

    // Without `keyboardPresent` the platform lists no interface.
    explicit PanelFixture(bool keyboardPresent = true);

    static std::wstring KeyboardPath(int interfaceNumber = kInterface, uint16_t vendor = kVendor);
    // The lighting, version and reset reports the keyboard took, in order.
    const std::vector<SentReport>& Reports() const { return reports; }
    QString ReadFile(const char* name) const;
    template <typename T>
    T* Find(const wchar_t* name) {
        return host->FindChildByName2<T>(name);
    }
    // Opens the keyboard and shows the current lighting as initialisation does, then forgets
    // what that sent and logged.
    void StartPanels();
    void Forget();

    fakes::TraceCapture traces;
    // The fakes' calls and the keyboard's HID calls, in order.
    CallLog log;
    std::vector<SentReport> reports;
    GalleryFolder folder;
    std::unique_ptr<kit::SApplication> app;
    fakes::FakeHidPlatform hid;
    fakes::ScopedHidPlatform scopedHid{hid};
    AppConfig config;
    FakeClock clock;
    MacroLibrary macros;
    KeyRecordTable records;
    LedEffectTable effects;
    SideLightTable sideLights;
    HidDevice device;
    LightingCommands commands{device, effects, sideLights, clock};
    KeyboardLink keyboard{config, device, commands};
    FakeShell shell{log};
    FakeKeyActions keyActions{log};
    FakeWarnings warnings{log};
    LightingPanel panel{effects, sideLights, keyboard};
    DeviceStatus status{config, keyboard, panel, keyActions, shell, warnings};
    FactoryReset reset{{macros, records, effects, sideLights},
                       keyboard,
                       panel,
                       status,
                       keyActions,
                       shell,
                       warnings,
                       clock};
    std::unique_ptr<kit::SHostWnd> host;
};

std::vector<uint8_t> Bytes(std::initializer_list<int> values);
// For comparisons that print both sides.
QStringList Listed(const CallLog& log);
