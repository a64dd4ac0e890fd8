#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the virtual output device shows the system: the state of its four input reports and
// the changes a 64-byte output report (id 5, sub-report 1-4, payload) makes to it, as the
// input events the system would see.
namespace drivercore {

struct InputEvent {
    enum class Kind { kKey, kButton, kMotion, kConsumer, kSystem };
    Kind kind;
    uint32_t usage = 0;  // key usage, button number, consumer or system usage
    bool down = false;
    int8_t x = 0, y = 0, wheel = 0;  // kMotion only
    bool operator==(const InputEvent&) const = default;
};

const char* KindName(InputEvent::Kind kind);

class VirtualOutputState {
public:
    static constexpr std::size_t kReportSize = 64;
    static constexpr uint8_t kReportId = 0x05;

    // Applies one output report. False (and no change) for a report that is not report 5
    // with a sub-report 1-4, or longer than 64 bytes; shorter ones read as zero-padded.
    bool Apply(const std::vector<uint8_t>& report, std::vector<InputEvent>& events);
    // Lets go of everything held, as when the writer goes away.
    void ReleaseAll(std::vector<InputEvent>& events);

private:
    void ApplyKeys(const uint8_t* bitmap, std::vector<InputEvent>& events);
    void ApplyMouse(const uint8_t* payload, std::vector<InputEvent>& events);
    static void ApplyUsage(InputEvent::Kind kind, uint16_t next, uint16_t& held,
                           std::vector<InputEvent>& events);

    std::array<uint8_t, 32> keys_{};
    uint8_t buttons_ = 0;
    uint16_t consumer_ = 0;
    uint16_t system_ = 0;
};

}  // namespace drivercore
