#pragma once

#include <memory>

#include "config/AppConfig.h"
#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "ui/main/DelayedEffectReport.h"
#include "ui/main/DeviceStatus.h"
#include "ui/main/FactoryReset.h"
#include "ui/main/KeyActionLink.h"
#include "ui/main/KeyboardLink.h"
#include "ui/main/LightingPanel.h"
#include "ui/main/MainWindowPart.h"
#include "ui/main/Warnings.h"

// The lighting panel, the device status and the factory reset, plugged into the main window:
// their controls are found with the window's, the keyboard opens when the window connects
// (or the program ends), and the current lighting goes to the keyboard when it starts, with
// the delayed effect report posted behind it.
class MainPanels final : public IMainWindowPart {
public:
    static constexpr uint32_t kDelayedEffectReportMs = 2000;

    // The process-wide tables and configuration.
    explicit MainPanels(MainWindowContext& context);
    ~MainPanels() override;

    void FindControls(kit::SHostWnd& window) override;
    bool Connect() override;
    void Start() override;
    bool OnEvent(kit::Event& event) override;
    bool OnCommand(int id) override;
    void OnDeviceChange(platform::DeviceChange change, const std::wstring& path) override;

    LightingPanel& Panel() { return panel_; }
    DeviceStatus& Status() { return status_; }
    FactoryReset& Reset() { return reset_; }

private:
    MainWindowContext& context_;
    LedEffectTable& effects_;
    std::unique_ptr<IMainWindowShell> shell_;
    KitWarnings warnings_;
    KeyboardLink keyboard_;
    KeyActionLink keyActions_;
    DelayedEffectReport delayedReport_;
    LightingPanel panel_;
    DeviceStatus status_;
    FactoryReset reset_;
};
