#pragma once

#include "app/AppConfig.h"
#include "hid/HidDevice.h"
#include "lighting/LightingCommands.h"
#include "ui/main/MainPorts.h"

// The main window's keyboard: its control interface and the reports sent through it, paced
// by the lighting commands' clock.
class KeyboardLink final : public IKeyboardLink, public ILightingReports {
public:
    KeyboardLink(const AppConfig& config, LedEffectTable& effects, SideLightTable& sideLights,
                 IMillisecondClock& clock = SteadyMillisecondClock());

    bool OpenByConfiguration() override;
    bool OpenByPath(const std::wstring& path) override;
    void Close() override { device_.Close(); }
    bool IsOpen() const override { return device_.IsOpen(); }
    void QueryFirmwareVersion() override { commands_.QueryFirmwareVersion(); }
    int32_t FirmwareVersion() const override { return commands_.firmwareVersion(); }
    void ForgetFirmwareVersion() override { commands_.ForgetFirmwareVersion(); }
    void StampLastCommandTime() override { commands_.StampLastCommandTime(); }
    void SendFactoryReset() override { commands_.SendFactoryReset(); }

    void SendEffectReport(int32_t index) override { commands_.SendEffectReport(index); }
    void SendSideReport(int32_t index) override { commands_.SendSideReport(index); }

    // The delayed report's body; safe beside the user-interface thread's reports.
    void ResendEffectLater(int32_t index) { commands_.ResendEffectLater(index); }
    HidDevice& Device() { return device_; }

private:
    const AppConfig& config_;
    HidDevice device_;
    LightingCommands commands_;
};
