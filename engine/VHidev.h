#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/SubReport.h"
#include "platform/HidPlatform.h"

// The program's client of the virtual HID device: it keeps what is held on the keyboard, the
// mouse, the consumer control and the system control, and writes the sub-report that changed.
class VHidev : public IVHidevProxy {
public:
    static constexpr uint8_t kReportId = 0x05;
    static constexpr std::size_t kReportLength = 64;
    static constexpr uint8_t kKeyboardId = 1;
    static constexpr uint8_t kMouseId = 2;
    static constexpr uint8_t kConsumerId = 3;
    static constexpr uint8_t kSystemId = 4;

    // The process-wide object, created on first use and kept until the process ends.
    static VHidev& Instance();

    VHidev();
    VHidev(const VHidev&) = delete;
    VHidev& operator=(const VHidev&) = delete;

    bool WriteReport(const uint8_t* data, std::size_t length, uint8_t subReportId) override;
    // Changes the state of one usage and writes the affected sub-report; false when nothing
    // was written or the write failed. Page and usage are the halves of a key code.
    bool SendUsage(uint16_t page, uint16_t usage, bool pressed);
    // Clears every held usage and writes the four sub-reports; true when all four were written.
    bool ReleaseAll();

    bool HasHandle();
    void CloseHandle();
    void SetHandle(std::unique_ptr<platform::IHidHandle> handle);

private:
    bool SendKeyboard(uint16_t usage, bool pressed);
    bool SendMouseButton(uint16_t usage, bool pressed);
    bool SendMotion(uint16_t usage, bool pressed);
    bool SendSingleUsage(SubReport<2>& report, uint16_t usage, bool pressed);

    // Held across the change of a payload and its write, so that the monitor thread and the
    // macro player never lose each other's changes. Recursive: the sub-reports write through
    // WriteReport, which also takes it.
    std::recursive_mutex mutex_;
    std::unique_ptr<platform::IHidHandle> handle_;
    SubReport<33> keyboardReport_{kKeyboardId, *this};
    SubReport<4> mouseReport_{kMouseId, *this};
    SubReport<2> consumerReport_{kConsumerId, *this};
    SubReport<2> systemReport_{kSystemId, *this};
};
