#pragma once

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/HidPlatform.h"

namespace fakes {

// A scriptable IHidPlatform for unit tests: a test lists interfaces with their attributes,
// capabilities and answers, then checks every call the code under test made.

enum class HidCall {
    kListInterfaces,
    kOpen,
    kCreateMonitor,
    kStartMonitor,
    kGetAttributes,
    kGetCaps,
    kWrite,
    kGetFeature,
    kSetFeature,
    kCloseHandle,
};

struct RecordedHidCall {
    HidCall kind{};
    std::wstring path;          // the interface concerned; empty for listing and monitors
    uint32_t openMode = 0;      // kOpen: the mode asked for; handle calls: the handle's mode
    std::vector<uint8_t> data;  // bytes written or sent; for kGetFeature the answer given
    int timeoutMs = 0;          // kWrite
    bool succeeded = false;
    std::thread::id thread;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point finished;  // unset while the call runs
};

// One scripted answer to a write. A negative byte count fails with `error` in errno.
struct FakeWriteResult {
    int bytes = 0;
    int error = 0;
    static FakeWriteResult Written(int bytes) { return {bytes, 0}; }
    static FakeWriteResult Failed(int error = EIO) { return {-1, error}; }
    static FakeWriteResult TimedOut() { return {-1, ETIMEDOUT}; }
};

struct FakeHidInterface {
    std::wstring path;
    platform::Guid interfaceClassGuid = platform::kHidInterfaceClassGuid;
    uint32_t interfaceFlags = 0;
    std::optional<platform::HidAttributes> attributes =
        platform::HidAttributes{};                                // nullopt: fails
    std::optional<platform::HidCaps> caps = platform::HidCaps{};  // nullopt: GetCaps fails
    bool openFails = false;
    bool accessOpenFails = false;  // only opens that ask for read or write access fail
    int openError = ENOENT;
    bool setFeatureFails = false;
    std::map<uint8_t, std::vector<uint8_t>> featureAnswers;  // by report id; others fail
    std::deque<FakeWriteResult> writeResults;  // used up in order; then writes succeed whole
};

class FakeHidState;

class FakeHidPlatform final : public platform::IHidPlatform {
public:
    FakeHidPlatform();
    ~FakeHidPlatform() override;

    std::optional<std::vector<platform::HidInterfaceEntry>> ListInterfaces() override;
    std::unique_ptr<platform::IHidHandle> Open(const std::wstring& path,
                                               uint32_t openMode) override;
    std::unique_ptr<platform::IDeviceMonitor> CreateMonitor() override;

    // Listed after the interfaces added before it.
    void AddInterface(FakeHidInterface hidInterface);
    // Unplugs: no longer listed or opened; transfers on open handles fail with ENODEV.
    void RemoveInterface(const std::wstring& path);
    // Changes the script of a listed interface; does nothing for an unknown path.
    void Update(const std::wstring& path, const std::function<void(FakeHidInterface&)>& change);
    void SetListingFails(bool fails);
    void SetMonitorStartFails(bool fails);
    // Runs on the calling thread at the start of every recorded call, outside the fake's lock,
    // so a test can block or pace a call.
    void SetCallHook(std::function<void(const RecordedHidCall&)> hook);

    // Delivered on the calling thread to every started monitor that still exists.
    void FireArrival(const std::wstring& path);
    void FireRemoval(const std::wstring& path);
    std::size_t ActiveMonitorCount() const;

    std::vector<RecordedHidCall> Calls() const;
    std::vector<RecordedHidCall> Calls(HidCall kind) const;
    void ClearCalls();  // not while calls are running
    // The most calls of one kind that were running at the same time.
    int MaxConcurrentCalls(HidCall kind) const;

private:
    std::shared_ptr<FakeHidState> state_;
};

// Makes `platform` the process's HID platform for the guard's lifetime.
class ScopedHidPlatform {
public:
    explicit ScopedHidPlatform(platform::IHidPlatform& platform);
    ~ScopedHidPlatform();
    ScopedHidPlatform(const ScopedHidPlatform&) = delete;
    ScopedHidPlatform& operator=(const ScopedHidPlatform&) = delete;
};

// An interface path in the platform's form; -1 leaves out the &mi_ or &col part.
std::wstring MakeHidPath(uint16_t vendorId, uint16_t productId, int interfaceNumber = -1,
                         int collectionNumber = -1, std::wstring_view node = L"/dev/hidraw0");

// An interface whose path and attributes agree, with the given capabilities and version.
FakeHidInterface MakeHidInterface(uint16_t vendorId, uint16_t productId, int interfaceNumber = -1,
                                  int collectionNumber = -1, platform::HidCaps caps = {},
                                  uint16_t versionNumber = 0x0100,
                                  std::wstring_view node = L"/dev/hidraw0");

}  // namespace fakes
