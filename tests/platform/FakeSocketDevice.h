#pragma once

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "SampleDescriptors.h"
#include "platform/SocketHidServer.h"

namespace testing_support {

// The keyboard's control interface as a socket device: interface 2 of 3, a consumer and a
// vendor collection.
inline platform::SocketHidIdentity SampleIdentity() {
    platform::SocketHidIdentity identity;
    identity.vendorId = 0x1A2C;
    identity.productId = 0x0E24;
    identity.versionNumber = 0x0210;
    identity.hasInterfaceNumber = true;
    identity.interfaceNumber = 2;
    identity.interfaceCount = 3;
    identity.reportDescriptor = kVendorControl;
    return identity;
}

// A device behind a SocketHidServer: keeps the feature reports it was given (by report id)
// and the output reports written to it; statuses can be forced to test refusals.
class FakeSocketDevice : public platform::ISocketHidBehaviour {
public:
    int OnSetFeature(const std::vector<uint8_t>& report) override {
        std::lock_guard lock(mutex_);
        if (status_ == 0) {
            features_[report[0]] = report;
        }
        return status_;
    }
    int OnGetFeature(uint8_t reportId, uint16_t, std::vector<uint8_t>& report) override {
        std::lock_guard lock(mutex_);
        const auto found = features_.find(reportId);
        if (status_ != 0 || found == features_.end()) {
            return status_ != 0 ? status_ : EIO;
        }
        report = found->second;
        return 0;
    }
    int OnWrite(const std::vector<uint8_t>& report) override {
        std::lock_guard lock(mutex_);
        if (status_ == 0) {
            writes_.push_back(report);
        }
        return status_;
    }

    void OnLastWriterGone() override {
        std::lock_guard lock(mutex_);
        ++writersGone_;
        changed_.notify_all();
    }
    // How many times the last writer went, once at least `count` times (fewer if it never
    // does).
    int WaitForWritersGone(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return writersGone_ >= count; });
        return writersGone_;
    }

    void SetStatus(int status) {
        std::lock_guard lock(mutex_);
        status_ = status;
    }
    std::vector<std::vector<uint8_t>> writes() {
        std::lock_guard lock(mutex_);
        return writes_;
    }

private:
    std::mutex mutex_;
    int status_ = 0;
    std::map<uint8_t, std::vector<uint8_t>> features_;
    std::vector<std::vector<uint8_t>> writes_;
    int writersGone_ = 0;
    std::condition_variable changed_;
};

}  // namespace testing_support
