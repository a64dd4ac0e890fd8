/*
 * Creates a virtual HID device through the kernel's uhid interface and runs a background thread
 * that answers its requests. Create opens /dev/uhid, sends one UHID_CREATE2 event carrying the
 * descriptor and fixed ids, then starts Serve. Destroy, also run by the destructor, sends
 * UHID_DESTROY, stops and joins the thread and closes the descriptor. Serve records output reports
 * and answers set- and get-report requests from a 256-entry table indexed by report number, which
 * it shares with the test thread under mutex_.
 */
#pragma once

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "SampleDescriptors.h"

namespace testing_support {

// A kernel HID device made through /dev/uhid, answering feature requests from a table of
// reports and recording output reports. Needs /dev/uhid (root, or a qemu guest).
class UhidDevice {
public:
    ~UhidDevice() { Destroy(); }

    // False when /dev/uhid is missing or refuses the device.
    bool Create(const Bytes& descriptor) {
        // If open fails, fd_ stays negative, so Destroy and the destructor return at once.
        fd_ = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) {
            return false;
        }
        uhid_event event{};
        event.type = UHID_CREATE2;
        std::strcpy(reinterpret_cast<char*>(event.u.create2.name), "vhk test keyboard");
        event.u.create2.rd_size = static_cast<__u16>(descriptor.size());
        event.u.create2.bus = 0x03;
        event.u.create2.vendor = 0x1A2C;
        event.u.create2.product = 0x0E24;
        event.u.create2.version = 0x0102;
        std::memcpy(event.u.create2.rd_data, descriptor.data(), descriptor.size());
        if (::write(fd_, &event, sizeof event) != static_cast<ssize_t>(sizeof event)) {
            return false;
        }
        // The thread starts only after the create event is written, so Serve reads events for a
        // device that already exists.
        thread_ = std::thread([this] { Serve(); });
        return true;
    }

    void Destroy() {
        if (fd_ < 0) {
            return;
        }
        uhid_event event{};
        event.type = UHID_DESTROY;
        (void)!::write(fd_, &event, sizeof event);
        // stop_ is checked once per poll round, so the join waits about one 50 ms poll plus any
        // event being handled.
        stop_ = true;
        thread_.join();
        ::close(fd_);
        fd_ = -1;
    }

    // Sends one input report, as the keyboard does when a key goes down or up.
    bool Input(const Bytes& report) {
        uhid_event event{};
        event.type = UHID_INPUT2;
        event.u.input2.size = static_cast<__u16>(report.size());
        std::memcpy(event.u.input2.data, report.data(), report.size());
        return ::write(fd_, &event, sizeof event) == static_cast<ssize_t>(sizeof event);
    }

    void SetRefusal(uint16_t error) { refusal_ = error; }
    std::vector<std::vector<uint8_t>> outputs() {
        std::lock_guard lock(mutex_);
        return outputs_;
    }

private:
    void Serve() {
        // The 50 ms poll timeout lets the loop see stop_ even when no events arrive; timeouts and
        // failed reads just go round again.
        while (!stop_) {
            pollfd entry{fd_, POLLIN, 0};
            uhid_event event{};
            if (::poll(&entry, 1, 50) <= 0 || ::read(fd_, &event, sizeof event) <= 0) {
                continue;
            }
            // Event types other than these three are read and ignored.
            if (event.type == UHID_OUTPUT) {
                const uint8_t* data = event.u.output.data;
                std::lock_guard lock(mutex_);
                outputs_.emplace_back(data, data + event.u.output.size);
            } else if (event.type == UHID_SET_REPORT) {
                SetReport(event.u.set_report);
            } else if (event.type == UHID_GET_REPORT) {
                GetReport(event.u.get_report);
            }
        }
    }

    void SetReport(const uhid_set_report_req& request) {
        uhid_event reply{};
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = request.id;
        reply.u.set_report_reply.err = refusal_;
        // A refused set stores nothing but still replies with the request's id, so the kernel can
        // match the reply to the request waiting on it.
        if (refusal_ == 0) {
            std::lock_guard lock(mutex_);
            const uint8_t* data = request.data;
            features_[request.rnum].assign(data, data + request.size);
        }
        (void)!::write(fd_, &reply, sizeof reply);
    }

    void GetReport(const uhid_get_report_req& request) {
        uhid_event reply{};
        reply.type = UHID_GET_REPORT_REPLY;
        reply.u.get_report_reply.id = request.id;
        std::lock_guard lock(mutex_);
        // rnum indexes a 256-entry array, so any byte-sized report number is in range; a number
        // never set yields an empty vector.
        const std::vector<uint8_t>& report = features_[request.rnum];
        // An empty report always answers EIO; otherwise refusal_ is the error, and 0 means
        // success.
        reply.u.get_report_reply.err = report.empty() ? 5 /* EIO */ : refusal_.load();
        reply.u.get_report_reply.size = static_cast<__u16>(report.size());
        std::memcpy(reply.u.get_report_reply.data, report.data(), report.size());
        (void)!::write(fd_, &reply, sizeof reply);
    }

    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // Atomic because the test thread sets it while Serve reads it.
    std::atomic<uint16_t> refusal_{0};
    // Guards features_ and outputs_, which Serve writes and the test thread reads.
    std::mutex mutex_;
    std::vector<uint8_t> features_[256];
    std::vector<std::vector<uint8_t>> outputs_;
};

}  // namespace testing_support
