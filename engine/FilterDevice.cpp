#include "engine/FilterDevice.h"

#include <algorithm>
#include <cstring>

#include "platform/FilterProtocol.h"
#include "platform/ProgramDir.h"

namespace {

// The Windows device name maps to the driver's socket; any other name names nothing.
std::string SocketPathOf(const std::wstring& devicePath) {
    if (devicePath != FilterDevice::kDevicePath) {
        return {};
    }
    return platform::VhidRoot() + "/" + filterproto::kSocketName;
}

}  // namespace

FilterDevice::~FilterDevice() {
    Close();
}

void FilterDevice::Open() {
    Close();
    std::lock_guard lock(mutex_);
    path_ = kDevicePath;
    readWrite_ = FilterConnection::Connect(SocketPathOf(path_));
}

void FilterDevice::Close() {
    std::shared_ptr<FilterConnection> connection;
    {
        std::lock_guard lock(mutex_);
        connection = std::move(readWrite_);
    }
    if (connection) {
        readWriteCancel_.Set();
        connection->Shutdown();
    }
}

bool FilterDevice::IsOpen() const {
    return Connection() != nullptr;
}

std::shared_ptr<FilterConnection> FilterDevice::Connection() const {
    std::lock_guard lock(mutex_);
    return readWrite_;
}

void FilterDevice::CancelWaits() {
    if (IsOpen()) {
        readWriteCancel_.Set();
    }
}

std::optional<std::vector<uint8_t>> FilterDevice::Call(uint32_t code, const void* input,
                                                       uint32_t inputSize, uint32_t outputCapacity,
                                                       const std::function<bool()>& abandon) {
    const auto connection = Connection();
    if (!connection) {
        return std::nullopt;
    }
    auto answer = connection->Transact(code, static_cast<const uint8_t*>(input), inputSize,
                                       outputCapacity, readWriteCancel_, abandon);
    if (!answer || answer->status != filterproto::kCompleted) {
        return std::nullopt;
    }
    return std::move(answer->output);
}

int32_t FilterDevice::Request(uint32_t code, const void* input, uint32_t inputSize, void* output,
                              uint32_t outputSize) {
    const auto answer = Call(code, input, inputSize, outputSize);
    if (!answer) {
        return 0;
    }
    if (output) {
        std::memcpy(output, answer->data(), std::min<std::size_t>(answer->size(), outputSize));
    }
    return 1;
}
