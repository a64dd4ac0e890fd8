#pragma once

#include "app/AppConfig.h"
#include "hid/HidDevice.h"
#include "lighting/LightingCommands.h"
#include "ui/main/MainPorts.h"

// The main window's keyboard as the panels use it: its control interface, opened by the
// configuration or by path, and the reports of the lighting commands sent through it.
class KeyboardLink final : public IKeyboardLink, public ILightingReports {
public:
    KeyboardLink(const AppConfig& config, HidDevice& device, LightingCommands& commands)
        : config_(config), device_(device), commands_(commands) {}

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

private:
    const AppConfig& config_;
    HidDevice& device_;
    LightingCommands& commands_;
};
