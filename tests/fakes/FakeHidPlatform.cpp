/*
 * Implements the fake HID platform on a FakeHidState shared with every handle and monitor it
 * creates. Each platform call logs itself with Begin and decides its answer from the state under
 * the lock. It then closes the log entry with End before setting errno. The scripting methods
 * change the same state directly, so they take effect on the next call. Helpers at the end build
 * interface paths in the platform's form, and interfaces whose attributes match those paths.
 */
#include "fakes/FakeHidPlatform.h"

#include <algorithm>
#include <cstdio>

#include "fakes/FakeDeviceMonitor.h"
#include "fakes/FakeHidHandle.h"
#include "fakes/FakeHidState.h"

namespace fakes {
namespace {

// When accessOpenFails is set, either of these bits in the requested mode refuses the open. A mode
// with neither bit still opens.
constexpr uint32_t kAccessMask = platform::kGenericRead | platform::kGenericWrite;

// Platform-level calls concern no interface, so path and mode default to empty and 0.
RecordedHidCall CallOf(HidCall kind, std::wstring path = {}, uint32_t openMode = 0) {
    RecordedHidCall call;
    call.kind = kind;
    call.path = std::move(path);
    call.openMode = openMode;
    return call;
}

}  // namespace

FakeHidPlatform::FakeHidPlatform() : state_(std::make_shared<FakeHidState>()) {}

FakeHidPlatform::~FakeHidPlatform() = default;

std::optional<std::vector<platform::HidInterfaceEntry>> FakeHidPlatform::ListInterfaces() {
    const std::size_t call = state_->Begin(CallOf(HidCall::kListInterfaces));
    std::optional<std::vector<platform::HidInterfaceEntry>> entries;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->listingFails) {
            entries.emplace();
            // Entries come out in the order AddInterface added them.
            for (const FakeHidInterface& entry : state_->interfaces) {
                entries->push_back({entry.path, entry.interfaceClassGuid, entry.interfaceFlags});
            }
        }
    }
    state_->End(call, entries.has_value());
    // A failed listing returns nullopt with EACCES. This differs from a working listing of no
    // interfaces, which returns an empty vector.
    if (!entries) {
        errno = EACCES;
    }
    return entries;
}

std::unique_ptr<platform::IHidHandle> FakeHidPlatform::Open(const std::wstring& path,
                                                            uint32_t openMode) {
    const std::size_t call = state_->Begin(CallOf(HidCall::kOpen, path, openMode));
    // ENOENT stays for an unlisted path. A listed interface sets 0, or its scripted openError when
    // refused.
    int error = ENOENT;
    state_->WithInterface(path, [&](FakeHidInterface& entry) {
        const bool refused = entry.openFails || (entry.accessOpenFails && (openMode & kAccessMask));
        error = refused ? entry.openError : 0;
    });
    state_->End(call, error == 0);
    if (error != 0) {
        errno = error;
        return nullptr;
    }
    return std::make_unique<FakeHidHandle>(state_, path, openMode);
}

std::unique_ptr<platform::IDeviceMonitor> FakeHidPlatform::CreateMonitor() {
    // Creating a monitor is logged as an instant success; only Start can fail.
    state_->End(state_->Begin(CallOf(HidCall::kCreateMonitor)), true);
    // The monitor holds the shared state, so it may outlive this platform object.
    return std::make_unique<FakeDeviceMonitor>(state_);
}

void FakeHidPlatform::AddInterface(FakeHidInterface hidInterface) {
    std::lock_guard lock(state_->mutex);
    state_->interfaces.push_back(std::move(hidInterface));
}

// Removes every entry with this path. Handles already open stay usable, but their lookups now find
// nothing.
void FakeHidPlatform::RemoveInterface(const std::wstring& path) {
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->interfaces,
                  [&](const FakeHidInterface& entry) { return entry.path == path; });
}

void FakeHidPlatform::Update(const std::wstring& path,
                             const std::function<void(FakeHidInterface&)>& change) {
    // The change runs under the state's non-recursive mutex, so it must not call back into the
    // fake.
    state_->WithInterface(path, change);
}

void FakeHidPlatform::SetListingFails(bool fails) {
    std::lock_guard lock(state_->mutex);
    state_->listingFails = fails;
}

void FakeHidPlatform::SetMonitorStartFails(bool fails) {
    std::lock_guard lock(state_->mutex);
    state_->monitorStartFails = fails;
}

void FakeHidPlatform::SetCallHook(std::function<void(const RecordedHidCall&)> hook) {
    std::lock_guard lock(state_->mutex);
    state_->hook = std::move(hook);
}

// Callbacks are copied out under the lock and called without it. A callback may therefore call
// into the fake, and an unstarted monitor hears nothing.
void FakeHidPlatform::FireArrival(const std::wstring& path) {
    for (const auto& callback : state_->MonitorCallbacks()) {
        callback(platform::DeviceChange::kArrival, path);
    }
}

void FakeHidPlatform::FireRemoval(const std::wstring& path) {
    for (const auto& callback : state_->MonitorCallbacks()) {
        callback(platform::DeviceChange::kRemoval, path);
    }
}

std::size_t FakeHidPlatform::ActiveMonitorCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->monitors.size();
}

std::vector<RecordedHidCall> FakeHidPlatform::Calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
}

std::vector<RecordedHidCall> FakeHidPlatform::Calls(HidCall kind) const {
    // Filters a copy of the whole log and keeps the order in which calls began.
    std::vector<RecordedHidCall> matching = Calls();
    std::erase_if(matching, [kind](const RecordedHidCall& call) { return call.kind != kind; });
    return matching;
}

void FakeHidPlatform::ClearCalls() {
    std::lock_guard lock(state_->mutex);
    state_->calls.clear();
    // The peaks are cleared along with the log, so MaxConcurrentCalls measures from this point on.
    state_->mostRunning.clear();
}

int FakeHidPlatform::MaxConcurrentCalls(HidCall kind) const {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->mostRunning.find(kind);
    // A kind that was never called reports 0.
    return found == state_->mostRunning.end() ? 0 : found->second;
}

ScopedHidPlatform::ScopedHidPlatform(platform::IHidPlatform& platform) {
    // The destructor sets null rather than restoring any earlier platform, so these guards do not
    // nest.
    platform::SetHidPlatformForTesting(&platform);
}

ScopedHidPlatform::~ScopedHidPlatform() {
    platform::SetHidPlatformForTesting(nullptr);
}

std::wstring MakeHidPath(uint16_t vendorId, uint16_t productId, int interfaceNumber,
                         int collectionNumber, std::wstring_view node) {
    // 64 wide characters hold the longest piece, "hid#vid_xxxx&pid_xxxx" at 21 characters. %02x is
    // only a minimum width.
    wchar_t ids[64];
    std::swprintf(ids, std::size(ids), L"hid#vid_%04x&pid_%04x", vendorId, productId);
    std::wstring path = L"\\\\?\\" + std::wstring(ids);
    if (interfaceNumber >= 0) {
        std::swprintf(ids, std::size(ids), L"&mi_%02x", interfaceNumber);
        path += ids;
    }
    if (collectionNumber >= 0) {
        std::swprintf(ids, std::size(ids), L"&col%02x", collectionNumber);
        path += ids;
    }
    // Hex comes out lowercase. For example, (0x1A2C, 0x0E24, 1, 2) gives
    // vid_1a2c&pid_0e24&mi_01&col02, then the node as given, then a fixed braced suffix.
    return path + L"#" + std::wstring(node) + L"#{4d1e55b2-f16f-11cf-88cb-001111000030}";
}

FakeHidInterface MakeHidInterface(uint16_t vendorId, uint16_t productId, int interfaceNumber,
                                  int collectionNumber, platform::HidCaps caps,
                                  uint16_t versionNumber, std::wstring_view node) {
    FakeHidInterface hidInterface;
    hidInterface.path = MakeHidPath(vendorId, productId, interfaceNumber, collectionNumber, node);
    // The attributes carry the same ids as the path, so whatever a test reads from the path and
    // from GetAttributes agrees.
    hidInterface.attributes = platform::HidAttributes{vendorId, productId, versionNumber};
    hidInterface.caps = caps;
    return hidInterface;
}

}  // namespace fakes
