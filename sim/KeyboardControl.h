#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/SocketHidServer.h"
#include "sim/SimLog.h"

namespace sim {

struct FirmwareVersion {
    uint8_t major = 1;
    uint8_t minor = 0;
};

using Report = std::array<uint8_t, 8>;

// The keyboard's lighting and control collection (report id 7): remembers the lighting
// reports, answers the firmware version query and takes the factory reset. Everything it
// receives goes to the keyboard channel of the log; reports it does not know are refused the
// way the device stalls them.
class KeyboardControl : public platform::ISocketHidBehaviour {
public:
    // `onReset` runs on the device's thread when the reset report arrives; it must only
    // schedule the restart, not stop the device from inside its own request.
    KeyboardControl(SimLog& log, int interfaceNumber, std::function<void()> onReset);

    void SetFirmwareVersion(FirmwareVersion version);
    FirmwareVersion firmwareVersion() const;
    // The last effect report (byte 3 an effect index or 0xFF) and side light report (byte 3
    // 0x20) the keyboard took; empty after a factory reset.
    std::optional<Report> effectReport() const;
    std::optional<Report> sideReport() const;

    int OnSetFeature(const std::vector<uint8_t>& report) override;
    int OnGetFeature(uint8_t reportId, uint16_t length, std::vector<uint8_t>& report) override;
    int OnWrite(const std::vector<uint8_t>& report) override;

private:
    int TakeFeature(const std::vector<uint8_t>& report);
    void Record(const char* request, const std::vector<uint8_t>& bytes, int status);

    SimLog& log_;
    const int interfaceNumber_;
    const std::function<void()> onReset_;
    mutable std::mutex mutex_;
    FirmwareVersion version_;
    Report answer_{};  // what the next get-feature reads
    std::optional<Report> effect_;
    std::optional<Report> side_;
};

// Another collection's interface of the keyboard: knows none of the control reports.
class RefusingInterface : public platform::ISocketHidBehaviour {
public:
    RefusingInterface(SimLog& log, int interfaceNumber)
        : log_(log), interfaceNumber_(interfaceNumber) {}
    int interfaceNumber() const { return interfaceNumber_; }
    int OnSetFeature(const std::vector<uint8_t>& report) override;
    int OnGetFeature(uint8_t reportId, uint16_t length, std::vector<uint8_t>& report) override;
    int OnWrite(const std::vector<uint8_t>& report) override;

private:
    int Refuse(const char* request, const std::vector<uint8_t>& bytes);
    SimLog& log_;
    const int interfaceNumber_;
};

}  // namespace sim
