/*
 * Builds lighting reports from the effect and side light tables and sends them to the keyboard.
 * Paced reports are spaced at least kPacingMs apart through the clock and lastCommandTime_. The
 * delayed resend and the factory reset skip the pacing. The version query keeps its answer for
 * later reads.
 */
#include "lighting/LightingCommands.h"

#include <algorithm>

LightingCommands::LightingCommands(HidDevice& device, LedEffectTable& effects,
                                   SideLightTable& sideLights, IMillisecondClock& clock)
    : device_(device), effects_(effects), sideLights_(sideLights), clock_(clock) {}

std::optional<lighting::Report> LightingCommands::EffectReportFor(int32_t index) const {
    if (const auto slot = effects_.slot(index)) {
        return lighting::EffectReport(index, *slot);
    }
    return std::nullopt;
}

std::optional<lighting::Report> LightingCommands::SideReportFor(int32_t index) const {
    if (const auto slot = sideLights_.slot(index)) {
        return lighting::SideLightReport(index, *slot);
    }
    return std::nullopt;
}

void LightingCommands::SendEffectReport(int32_t index) {
    if (const auto report = EffectReportFor(index)) {
        SendPaced(*report);
    }
}

void LightingCommands::SendSideReport(int32_t index) {
    if (const auto report = SideReportFor(index)) {
        SendPaced(*report);
    }
}

void LightingCommands::ResendEffectLater(int32_t index) {
    if (const auto slot = effects_.slot(index)) {
        // This report is sent at once without touching lastCommandTime_, so it neither waits for
        // the pacing nor makes a later paced report wait.
        device_.SetFeature(lighting::DelayedEffectReport(index, *slot).data());
    }
}

void LightingCommands::QueryFirmwareVersion() {
    if (!device_.IsOpen()) {
        return;
    }
    lighting::Report buffer = lighting::kFirmwareVersionQuery;
    // The answer is read into the same buffer, so its first byte still names report 7.
    if (!device_.SetFeature(buffer.data()) || !device_.GetFeature(buffer.data())) {
        return;
    }
    firmwareVersion_ = lighting::FirmwareVersionFromAnswer(buffer);
}

void LightingCommands::SendFactoryReset() {
    // The reset goes out as an output report through Write, not as a feature report like the
    // others.
    device_.Write(lighting::kFactoryResetReport.data());
}

void LightingCommands::StampLastCommandTime() {
    lastCommandTime_ = clock_.NowMs();
}

void LightingCommands::SendPaced(const lighting::Report& report) {
    // A clock that ran backwards counts as 0 and waits the full time. For example, last 1000 and
    // now 1030 give 30 and a 70 ms sleep.
    const int64_t elapsed = std::clamp<int64_t>(clock_.NowMs() - lastCommandTime_, 0, kPacingMs);
    if (elapsed < kPacingMs) {
        clock_.SleepMs(kPacingMs - elapsed);
    }
    device_.SetFeature(report.data());
    lastCommandTime_ = clock_.NowMs();
}
