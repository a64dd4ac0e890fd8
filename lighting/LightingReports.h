#pragma once

#include <array>
#include <cstdint>

#include "lighting/LedEffectTable.h"
#include "lighting/SideLightTable.h"

// The 8-byte reports, report id 7, that drive the keyboard's lighting and factory settings.
namespace lighting {

using Report = std::array<uint8_t, 8>;

constexpr uint8_t kReportId = 0x07;
constexpr Report kFirmwareVersionQuery{kReportId, 0xF1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr Report kFactoryResetReport{kReportId, 0xF0, 0xAA, 0x00, 0x00, 0x00, 0x00, 0x00};

// Byte 3 is the low byte of the requested index as given, not of the slot it resolved to,
// so a request for the current effect (-1) goes out as 0xFF.
Report EffectReport(int32_t index, const EffectSlot& slot);
// The report sent once after start-up: the slot's four bytes exactly as stored (direction
// before origin, origin unmapped), unlike EffectReport.
Report DelayedEffectReport(int32_t index, const EffectSlot& slot);
// Byte 6: the level in the high nibble, the low 4 bits of the requested index in the low one.
Report SideLightReport(int32_t index, const SideSlot& slot);

// Major × 256 + minor from the answer to kFirmwareVersionQuery.
int32_t FirmwareVersionFromAnswer(const Report& answer);

}  // namespace lighting
