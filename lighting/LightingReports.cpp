/*
 * Lays out the bytes of the effect and side light reports from a table slot, and reads the version
 * from the firmware's answer.
 */
#include "lighting/LightingReports.h"

namespace lighting {
namespace {

constexpr uint8_t kEffectCommand = 0xFF;
constexpr uint8_t kSideLightCommand = 0x20;

uint8_t LowByte(int32_t value) {
    // Keeps the low 8 bits, so -1 becomes 0xFF and 256 becomes 0x00.
    return static_cast<uint8_t>(value & 0xFF);
}

// The panel stores the origin as 1 (left) or 2 (centre); the firmware counts from 0.
uint8_t FirmwareOrigin(uint8_t selection) {
    // Shifts 1, 2 and 3 down to 0, 1 and 2; 0 and anything above 3 go out unchanged.
    return selection >= 1 && selection <= 3 ? static_cast<uint8_t>(selection - 1) : selection;
}

Report EffectHeader(int32_t index) {
    return {kReportId, kEffectCommand, kEffectCommand, LowByte(index), 0, 0, 0, 0};
}

}  // namespace

Report EffectReport(int32_t index, const EffectSlot& slot) {
    Report report = EffectHeader(index);
    report[4] = slot.brightness;
    report[5] = slot.speed;
    report[6] = FirmwareOrigin(slot.selection);
    report[7] = slot.direction;
    return report;
}

Report DelayedEffectReport(int32_t index, const EffectSlot& slot) {
    Report report = EffectHeader(index);
    report[4] = slot.brightness;
    report[5] = slot.speed;
    report[6] = slot.direction;
    report[7] = slot.selection;
    return report;
}

Report SideLightReport(int32_t index, const SideSlot& slot) {
    // Index 11 with level 7 gives byte 6 = 0x70 | 0x0B = 0x7B; index 17 keeps only its low bits,
    // 0x01.
    const uint8_t mode = static_cast<uint8_t>(index & 0x0F);
    return {kReportId,
            kEffectCommand,
            kEffectCommand,
            kSideLightCommand,
            0x00,
            0x00,
            static_cast<uint8_t>(slot.level() << 4 | mode),
            0x00};
}

int32_t FirmwareVersionFromAnswer(const Report& answer) {
    // Answer bytes 0x01 and 0x05 give 261.
    return answer[1] * 256 + answer[2];
}

}  // namespace lighting
