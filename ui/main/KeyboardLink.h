#pragma once

#include "config/AppConfig.h"
#include "hid/HidDevice.h"
#include "lighting/LightingQueue.h"
#include "ui/main/MainPorts.h"

// The main window's keyboard as the panels use it: its control interface, opened by the
// configuration or by path, and the reports of the lighting commands sent through it. Every
// step goes through the writer, in the order asked; opening and the version query wait for
// their answer there, the rest does not wait.
class KeyboardLink final : public IKeyboardLink, public ILightingReports {
public:
    KeyboardLink(const AppConfig& config, HidDevice& device, LightingCommands& commands,
                 IKeyboardWriter& writer = ImmediateKeyboardWriter::Instance())
        : config_(config), device_(device), commands_(commands, writer) {}

    bool OpenByConfiguration() override;
    bool OpenByPath(const std::wstring& path) override;
    // After the reports asked for before it; nothing waits for it.
    void Close() override;
    bool IsOpen() const override { return device_.IsOpen(); }
    void QueryFirmwareVersion() override { commands_.QueryFirmwareVersion(); }
    int32_t FirmwareVersion() const override { return commands_.firmwareVersion(); }
    void ForgetFirmwareVersion() override { commands_.ForgetFirmwareVersion(); }
    void StampLastCommandTime() override { commands_.StampLastCommandTime(); }
    void SendFactoryReset() override { commands_.SendFactoryReset(); }
    void PauseReports(int64_t ms, IMillisecondClock& clock) override {
        commands_.writer().Post([ms, &clock] { clock.SleepMs(ms); });
    }

    void SendEffectReport(int32_t index) override { commands_.SendEffectReport(index); }
    void SendSideReport(int32_t index) override { commands_.SendSideReport(index); }

private:
    const AppConfig& config_;
    HidDevice& device_;
    LightingQueue commands_;
};
