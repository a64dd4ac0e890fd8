/*
 * Keeps the held payload of four sub-reports and turns each change into one 64-byte report: report
 * id 0x05, the sub-report id, then the payload. A payload change and its write happen under one
 * recursive mutex. A failed write marks the device stalled and asks the catch-up thread to run;
 * while stalled, writes return false and changes only stay in the payloads, until CatchUp has
 * written all four reports and found the state unchanged.
 */
#include "engine/VHidev.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Trace.h"

namespace {

constexpr uint16_t kPageGenericDesktop = 0x01;
constexpr uint16_t kPageMouseButtons = 0x05;
constexpr uint16_t kPageKeyboard = 0x07;
constexpr uint16_t kPageConsumer = 0x0C;
constexpr uint16_t kFirstSystemControl = 0x80;
constexpr uint16_t kUsageX = 0x30;
constexpr uint16_t kUsageY = 0x31;
constexpr uint16_t kUsageWheel = 0x38;

using Report = std::array<uint8_t, VHidev::kReportLength>;

// Example: a 4-byte payload with subReportId 2 fills bytes 2 to 5 after 0x05 and 2; the rest stays
// 0, and data longer than the room left is cut.
Report Compose(const uint8_t* data, std::size_t length, uint8_t subReportId) {
    Report report{};
    report[0] = VHidev::kReportId;
    std::size_t offset = 1;
    if (subReportId != 0) {
        report[1] = subReportId;
        offset = 2;
    }
    const std::size_t count = std::min(length, VHidev::kReportLength - offset);
    if (data && count > 0) {
        std::memcpy(report.data() + offset, data, count);
    }
    return report;
}

template <std::size_t N>
Report ComposeOf(const SubReport<N>& subReport) {
    return Compose(subReport.payload().data(), N, subReport.id());
}

// A partial write counts as a failure: only the full 64 bytes pass.
bool Written(platform::IHidHandle& handle, const Report& report) {
    return handle.Write(report.data(), report.size(), VHidev::kWriteLimitMs) ==
           static_cast<int>(report.size());
}

void SetBit(uint8_t& byte, unsigned bit, bool set) {
    const auto mask = static_cast<uint8_t>(1u << bit);
    byte = set ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

}  // namespace

VHidev& VHidev::Instance() {
    // Initialised once even when first calls race, and never deleted.
    static VHidev* instance = new VHidev();
    return *instance;
}

VHidev::VHidev() = default;

VHidev::~VHidev() = default;

bool VHidev::WriteReport(const uint8_t* data, std::size_t length, uint8_t subReportId) {
    const Report report = Compose(data, length, subReportId);
    std::lock_guard lock(mutex_);
    if (!handle_ || stalled_) {
        return false;
    }
    if (Written(*handle_, report)) {
        return true;
    }
    // When no catch-up can be requested the device is not marked stalled, so the next report is
    // tried again.
    if (catchUp_.Request()) {
        stalled_ = true;
        platform::Trace(
            "vhidev: a report did not reach the device; its state is sent again "
            "once the device takes reports\n");
    } else {
        platform::Trace("vhidev: no thread to send the state again; a failed report is lost\n");
    }
    return false;
}

VHidev::State VHidev::CurrentState() const {
    return {ComposeOf(keyboardReport_), ComposeOf(mouseReport_), ComposeOf(consumerReport_),
            ComposeOf(systemReport_)};
}

// Writes the whole state, not only what changed during the stall: a device may have let go of
// everything when a write was abandoned. Goes round again when the state changed meanwhile.
bool VHidev::CatchUp() {
    for (;;) {
        std::shared_ptr<platform::IHidHandle> handle;
        State state;
        {
            std::lock_guard lock(mutex_);
            if (!stalled_ || !handle_) {
                return true;  // without a device, SetHandle asks again
            }
            // The writes below run without the mutex, so callers changing state are not held for
            // up to one write limit per report.
            handle = handle_;
            state = CurrentState();
        }
        for (const Report& report : state) {
            if (!Written(*handle, report)) {
                return false;
            }
        }
        std::lock_guard lock(mutex_);
        // Example: a key released during the writes changes the keyboard report, so the loop
        // writes all four again; a handle replaced by SetHandle also sends it round.
        if (handle == handle_ && CurrentState() == state) {
            stalled_ = false;
            platform::Trace("vhidev: the device takes reports again and holds the current state\n");
            return true;
        }
    }
}

bool VHidev::Stalled() {
    std::lock_guard lock(mutex_);
    return stalled_;
}

bool VHidev::SendUsage(uint16_t page, uint16_t usage, bool pressed) {
    std::lock_guard lock(mutex_);
    switch (page) {
        case kPageKeyboard:
            return SendKeyboard(usage, pressed);
        case kPageMouseButtons:
            return SendMouseButton(usage, pressed);
        case kPageConsumer:
            return SendSingleUsage(consumerReport_, usage, pressed);
        case kPageGenericDesktop:
            // Generic desktop usages from 0x80 up are system controls; lower ones are motion.
            if (usage >= kFirstSystemControl) {
                return SendSingleUsage(systemReport_, usage, pressed);
            }
            return SendMotion(usage, pressed);
        default:
            return false;
    }
}

bool VHidev::SendKeyboard(uint16_t usage, bool pressed) {
    const unsigned id = usage & 0xFF;
    // One bit per usage in bytes 1 to 32: usage 0x04 sets bit 4 of byte 1, usage 0xE1 sets bit 1
    // of byte 29.
    SetBit(keyboardReport_.payload()[1 + id / 8], id % 8, pressed);
    return keyboardReport_.Send();
}

bool VHidev::SendMouseButton(uint16_t usage, bool pressed) {
    const unsigned button = usage & 0xFF;
    // Only buttons 0 to 7 have a bit in byte 0; others change nothing but still send the report.
    if (button < 8) {
        SetBit(mouseReport_.payload()[0], button, pressed);
    }
    return mouseReport_.Send();
}

bool VHidev::SendSingleUsage(SubReport<2>& report, uint16_t usage, bool pressed) {
    // A release writes 0, clearing whatever usage the field holds.
    report.SetUsage(pressed ? usage : 0);
    return report.Send();
}

// X, Y and the wheel are relative: a held value would move the pointer again with every later
// mouse report. So a press sends one movement of the usage's own value and the byte goes back
// to 0 at once; a release moves nothing.
bool VHidev::SendMotion(uint16_t usage, bool pressed) {
    std::size_t index = 0;
    switch (usage) {
        case kUsageX:
            index = 1;
            break;
        case kUsageY:
            index = 2;
            break;
        case kUsageWheel:
            index = 3;
            break;
        default:
            return false;
    }
    if (!pressed) {
        // A release writes nothing, so it returns false.
        return false;
    }
    mouseReport_.payload()[index] = static_cast<uint8_t>(usage);
    const bool written = mouseReport_.Send();
    mouseReport_.payload()[index] = 0;
    return written;
}

bool VHidev::ReleaseAll() {
    std::lock_guard lock(mutex_);
    keyboardReport_.Clear();
    mouseReport_.Clear();
    consumerReport_.Clear();
    systemReport_.Clear();
    // Each send is made even when an earlier one failed.
    const bool keyboard = keyboardReport_.Send();
    const bool mouse = mouseReport_.Send();
    const bool consumer = consumerReport_.Send();
    const bool system = systemReport_.Send();
    return keyboard && mouse && consumer && system;
}

bool VHidev::HasHandle() {
    std::lock_guard lock(mutex_);
    return handle_ != nullptr;
}

void VHidev::CloseHandle() {
    SetHandle(nullptr);
}

void VHidev::SetHandle(std::unique_ptr<platform::IHidHandle> handle) {
    std::lock_guard lock(mutex_);
    handle_ = std::move(handle);
    // A new handle while stalled asks the catch-up thread to bring it up to date; a null handle
    // makes writes return false without stalling.
    if (stalled_ && handle_) {
        catchUp_.Request();
    }
}
