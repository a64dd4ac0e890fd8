/*
 * Opens a HID path and publishes the handle, an open, closed or failed state and the capabilities
 * under one mutex; each transfer copies them into a Snapshot and works from that copy while
 * holding an OperationLock named after its operation. A failed open publishes a handle on which
 * every call fails with EBADF, so transfers go through their usual failure path. Capabilities come
 * from a second open of the same path and stay in place after Close.
 */
#include "hid/HidDevice.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "hid/HidDiscovery.h"
#include "hid/OperationLock.h"
#include "hid/TraceValue.h"
#include "platform/Trace.h"

namespace {

constexpr const char* kOpenOperation = "HidDevice::Open";
constexpr const char* kCloseOperation = "HidDevice::Close";
constexpr const char* kWriteOperation = "HidDevice::Write";
constexpr const char* kGetFeatureOperation = "HidDevice::GetFeature";
constexpr const char* kSetFeatureOperation = "HidDevice::SetFeature";

// Only the share bits of openMode reach the second open made for the capabilities.
constexpr uint32_t kShareMask = platform::kShareRead | platform::kShareWrite;

// What a failed open leaves behind: like the invalid handle value, it is "not closed", and
// every transfer on it fails as the system call would.
class FailedHidHandle final : public platform::IHidHandle {
public:
    bool GetAttributes(platform::HidAttributes&) override { return Fail(); }
    bool GetCaps(platform::HidCaps&) override { return Fail(); }
    int Write(const uint8_t*, std::size_t, int) override {
        Fail();
        return -1;
    }
    bool GetFeature(uint8_t*, std::size_t) override { return Fail(); }
    bool SetFeature(const uint8_t*, std::size_t) override { return Fail(); }

private:
    static bool Fail() {
        errno = EBADF;
        return false;
    }
};

// Any failure here keeps the capabilities of the previous open; the open itself still counts.
std::optional<platform::HidCaps> ReadCaps(const std::wstring& path, uint32_t openMode) {
    const auto info = platform::Hid().Open(path, openMode & kShareMask);
    platform::HidAttributes attributes;
    platform::HidCaps caps;
    if (!info || !info->GetAttributes(attributes) || !info->GetCaps(caps)) {
        return std::nullopt;
    }
    return caps;
}

// A write that ran out of time ends with EAGAIN (the non-blocking write never found room
// before the limit) or ETIMEDOUT (a device that answers over a socket).
int ReportWriteFailure(uint32_t handleTraceValue) {
    // errno is copied first, before the trace calls can change it.
    const int error = errno;
    platform::Trace("写文件错误(%04x,%d)\n", handleTraceValue, error);
    // Both codes count as a timeout; any other error is only traced.
    if (error == ETIMEDOUT || error == EAGAIN) {
        platform::Trace("超时索引错误\n");
    }
    return 0;
}

// The write finished within its time limit; it never reports more than was asked for.
int ReportWriteSuccess(uint32_t handleTraceValue, int written, int length) {
    platform::Trace("asynchronous write succeed : %d\n", static_cast<int>(handleTraceValue));
    return std::min(written, length);
}

}  // namespace

HidDevice::HidDevice() = default;
HidDevice::~HidDevice() = default;

bool HidDevice::Open(const std::wstring& path, uint32_t openMode) {
    OperationLock lock(kOpenOperation);
    // An empty path fails without touching the published state.
    if (path.empty()) {
        return false;
    }
    // The old handle is dropped before the new open; a transfer already running keeps its own
    // Snapshot reference.
    Publish(nullptr, State::kClosed, std::nullopt);
    std::shared_ptr<platform::IHidHandle> handle = platform::Hid().Open(path, openMode);
    platform::Trace("open dev: %08x\n", TraceValue(handle.get()));
    if (!handle) {
        // A failed open publishes kFailed and keeps the old capabilities.
        Publish(std::make_shared<FailedHidHandle>(), State::kFailed, std::nullopt);
        return false;
    }
    Publish(std::move(handle), State::kOpen, ReadCaps(path, openMode));
    return true;
}

bool HidDevice::Open(int32_t vendorId, int32_t productIdCount, const int32_t* productIds,
                     int32_t interfaceNumber, int32_t collectionNumber, uint16_t* versionNumber,
                     uint32_t openMode) {
    OperationLock lock(kOpenOperation);
    const auto interfaces = EnumerateHidInterfaces(vendorId, productIds, productIdCount,
                                                   interfaceNumber, collectionNumber);
    // No matching interface: false, with versionNumber untouched.
    if (interfaces.empty()) {
        return false;
    }
    const bool opened = Open(interfaces.front().path, openMode);
    // The version is written even when the open failed.
    if (versionNumber) {
        *versionNumber = interfaces.front().versionNumber;
    }
    return opened;
}

void HidDevice::Close() {
    OperationLock lock(kCloseOperation);
    Publish(nullptr, State::kClosed, std::nullopt);
}

int HidDevice::Write(const uint8_t* buffer) {
    OperationLock lock(kWriteOperation);
    const Snapshot current = Current();
    // A failed open's handle is not null, so it reaches the write and fails there.
    if (!current.handle || !buffer) {
        return 0;
    }
    platform::Trace("写(异步)USB设备 handle=%08x, data=%08x, len=%d, timeout=%d\n",
                    current.HandleTraceValue(), TraceValue(buffer), kReportLength, kWriteTimeoutMs);
    int length = kReportLength;
    const int outputLength = current.caps.outputReportByteLength;
    // Example: an output report length of 5 cuts the write to 5 bytes; 0, when no capabilities
    // were read, leaves 8.
    if (outputLength != 0 && outputLength < length) {
        length = outputLength;
    }
    platform::Trace("正在写入... %d\n", length);
    const int written = current.handle->Write(buffer, length, kWriteTimeoutMs);
    // A negative count is a failure and yields 0; otherwise the count is capped at length.
    const int result = written < 0
                           ? ReportWriteFailure(current.HandleTraceValue())
                           : ReportWriteSuccess(current.HandleTraceValue(), written, length);
    platform::Trace("已写长度为 %d\n", result);
    return result;
}

bool HidDevice::GetFeature(uint8_t* buffer) {
    OperationLock lock(kGetFeatureOperation);
    const Snapshot current = Current();
    // Fails without a buffer or handle; unlike Write, the 8-byte length is never cut here.
    return buffer && current.handle && current.handle->GetFeature(buffer, kReportLength);
}

bool HidDevice::SetFeature(const uint8_t* buffer) {
    OperationLock lock(kSetFeatureOperation);
    const Snapshot current = Current();
    return buffer && current.handle && current.handle->SetFeature(buffer, kReportLength);
}

bool HidDevice::IsOpen() const {
    // A failed open counts as not open.
    return Current().state == State::kOpen;
}

platform::HidCaps HidDevice::caps() const {
    return Current().caps;
}

uint32_t HidDevice::Snapshot::HandleTraceValue() const {
    // Closed and failed handles trace as the invalid value.
    return state == State::kOpen ? TraceValue(handle.get()) : kInvalidHandleTraceValue;
}

HidDevice::Snapshot HidDevice::Current() const {
    std::lock_guard lock(mutex_);
    return Snapshot{handle_, state_, caps_};
}

void HidDevice::Publish(std::shared_ptr<platform::IHidHandle> handle, State state,
                        const std::optional<platform::HidCaps>& caps) {
    // Declared before the lock, so the old handle is destroyed after the mutex is released.
    std::shared_ptr<platform::IHidHandle> previous;
    std::lock_guard lock(mutex_);
    previous = std::exchange(handle_, std::move(handle));
    state_ = state;
    // No capabilities given leaves the previous ones in place.
    if (caps) {
        caps_ = *caps;
    }
}
