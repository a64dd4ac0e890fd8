#include "driver/core/VirtualOutput.h"

#include <algorithm>

namespace drivercore {

const char* KindName(InputEvent::Kind kind) {
    switch (kind) {
        case InputEvent::Kind::kKey:
            return "key";
        case InputEvent::Kind::kButton:
            return "button";
        case InputEvent::Kind::kMotion:
            return "motion";
        case InputEvent::Kind::kConsumer:
            return "consumer";
        case InputEvent::Kind::kSystem:
            return "system";
    }
    return "?";
}

bool VirtualOutputState::Apply(const std::vector<uint8_t>& report,
                               std::vector<InputEvent>& events) {
    if (report.size() < 2 || report.size() > kReportSize || report[0] != kReportId) {
        return false;
    }
    std::array<uint8_t, kReportSize> bytes{};
    std::copy(report.begin(), report.end(), bytes.begin());
    const uint8_t* payload = bytes.data() + 2;
    switch (bytes[1]) {
        case 1:
            ApplyKeys(payload + 1, events);  // payload byte 0 is padding
            return true;
        case 2:
            ApplyMouse(payload, events);
            return true;
        case 3:
            ApplyUsage(InputEvent::Kind::kConsumer,
                       static_cast<uint16_t>(payload[0] | payload[1] << 8), consumer_, events);
            return true;
        case 4:
            ApplyUsage(InputEvent::Kind::kSystem,
                       static_cast<uint16_t>(payload[0] | payload[1] << 8), system_, events);
            return true;
        default:
            return false;
    }
}

void VirtualOutputState::ReleaseAll(std::vector<InputEvent>& events) {
    const uint8_t none[33] = {};
    ApplyKeys(none, events);
    ApplyMouse(none, events);
    ApplyUsage(InputEvent::Kind::kConsumer, 0, consumer_, events);
    ApplyUsage(InputEvent::Kind::kSystem, 0, system_, events);
}

void VirtualOutputState::ApplyKeys(const uint8_t* bitmap, std::vector<InputEvent>& events) {
    for (uint32_t usage = 0; usage < keys_.size() * 8; ++usage) {
        const uint8_t mask = static_cast<uint8_t>(1u << (usage % 8));
        const bool was = keys_[usage / 8] & mask;
        const bool is = bitmap[usage / 8] & mask;
        if (was != is) {
            events.push_back({InputEvent::Kind::kKey, usage, is});
        }
    }
    std::copy_n(bitmap, keys_.size(), keys_.begin());
}

// The axes are relative: every report with a non-zero axis moves the pointer (or the wheel)
// once more, so each is its own event; buttons are held until their bit clears.
void VirtualOutputState::ApplyMouse(const uint8_t* payload, std::vector<InputEvent>& events) {
    for (uint32_t button = 0; button < 8; ++button) {
        const uint8_t mask = static_cast<uint8_t>(1u << button);
        if ((buttons_ ^ payload[0]) & mask) {
            events.push_back({InputEvent::Kind::kButton, button, (payload[0] & mask) != 0});
        }
    }
    buttons_ = payload[0];
    if (payload[1] || payload[2] || payload[3]) {
        InputEvent motion{InputEvent::Kind::kMotion};
        motion.x = static_cast<int8_t>(payload[1]);
        motion.y = static_cast<int8_t>(payload[2]);
        motion.wheel = static_cast<int8_t>(payload[3]);
        events.push_back(motion);
    }
}

// Consumer and system controls hold one usage at a time: a new one replaces the old.
void VirtualOutputState::ApplyUsage(InputEvent::Kind kind, uint16_t next, uint16_t& held,
                                    std::vector<InputEvent>& events) {
    if (next == held) {
        return;
    }
    if (held != 0) {
        events.push_back({kind, held, false});
    }
    if (next != 0) {
        events.push_back({kind, next, true});
    }
    held = next;
}

}  // namespace drivercore
