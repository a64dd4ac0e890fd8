#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/RetryThread.h"
#include "engine/SubReport.h"
#include "platform/HidPlatform.h"

// The program's client of the virtual HID device: it keeps what is held on the keyboard, the
// mouse, the consumer control and the system control, and writes the sub-report that changed.
//
// A device that stops taking reports costs the callers one write limit, not one per report:
// after a failed write the device counts as stalled, changes are only kept, and a thread of its
// own writes the four sub-reports as they then stand until the device takes them. So the device
// ends holding exactly what the program holds, without stale presses replayed and without a
// release lost, and the key event thread goes on reading the driver's events meanwhile.
class VHidev : public IVHidevProxy {
public:
    static constexpr uint8_t kReportId = 0x05;
    static constexpr std::size_t kReportLength = 64;
    static constexpr uint8_t kKeyboardId = 1;
    static constexpr uint8_t kMouseId = 2;
    static constexpr uint8_t kConsumerId = 3;
    static constexpr uint8_t kSystemId = 4;
    // How long one report may take to reach the device.
    static constexpr int kWriteLimitMs = 1000;

    // The process-wide object, created on first use and kept until the process ends.
    static VHidev& Instance();

    VHidev();
    ~VHidev() override;
    VHidev(const VHidev&) = delete;
    VHidev& operator=(const VHidev&) = delete;

    // False without writing while the device is stalled.
    bool WriteReport(const uint8_t* data, std::size_t length, uint8_t subReportId) override;
    // Changes the state of one usage and writes the affected sub-report; false when nothing
    // was written or the write failed. Page and usage are the halves of a key code.
    bool SendUsage(uint16_t page, uint16_t usage, bool pressed);
    // Clears every held usage and writes the four sub-reports; true when all four were written.
    bool ReleaseAll();

    bool HasHandle();
    void CloseHandle();
    void SetHandle(std::unique_ptr<platform::IHidHandle> handle);
    // True from a failed write until the device took the state again.
    bool Stalled();

private:
    using State = std::array<std::array<uint8_t, kReportLength>, 4>;

    State CurrentState() const;  // mutex_ held
    // The catch-up thread's job: true once the device holds the current state (or there is
    // no device to give it to).
    bool CatchUp();
    bool SendKeyboard(uint16_t usage, bool pressed);
    bool SendMouseButton(uint16_t usage, bool pressed);
    bool SendMotion(uint16_t usage, bool pressed);
    bool SendSingleUsage(SubReport<2>& report, uint16_t usage, bool pressed);

    // Held across the change of a payload and its write, so that the monitor thread and the
    // macro player never lose each other's changes. Recursive: the sub-reports write through
    // WriteReport, which also takes it.
    mutable std::recursive_mutex mutex_;
    // Shared with the catch-up thread, which writes without mutex_: nobody else writes then.
    std::shared_ptr<platform::IHidHandle> handle_;
    bool stalled_ = false;
    SubReport<33> keyboardReport_{kKeyboardId, *this};
    SubReport<4> mouseReport_{kMouseId, *this};
    SubReport<2> consumerReport_{kConsumerId, *this};
    SubReport<2> systemReport_{kSystemId, *this};
    // Last: it ends, with a run in progress, before the state it writes goes.
    RetryThread catchUp_{[this] { return CatchUp(); }};
};
