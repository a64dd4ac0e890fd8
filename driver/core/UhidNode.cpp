#include "driver/core/UhidNode.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace drivercore {

bool UhidNode::Create(const UhidIdentity& identity) {
    Destroy();
    if (identity.descriptor.size() > HID_MAX_DESCRIPTOR_SIZE) {
        return false;
    }
    fd_.Reset(::open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (!fd_.valid()) {
        return false;
    }
    uhid_event event{};
    event.type = UHID_CREATE2;
    auto& create = event.u.create2;
    std::strncpy(reinterpret_cast<char*>(create.name), identity.name.c_str(),
                 sizeof create.name - 1);
    std::strncpy(reinterpret_cast<char*>(create.phys), identity.phys.c_str(),
                 sizeof create.phys - 1);
    create.rd_size = static_cast<__u16>(identity.descriptor.size());
    create.bus = identity.bus;
    create.vendor = identity.vendor;
    create.product = identity.product;
    create.version = identity.version;
    std::copy(identity.descriptor.begin(), identity.descriptor.end(), create.rd_data);
    if (!Send(event)) {
        fd_.Reset();
        return false;
    }
    return true;
}

void UhidNode::Destroy() {
    if (!fd_.valid()) {
        return;
    }
    uhid_event event{};
    event.type = UHID_DESTROY;
    Send(event);
    fd_.Reset();
}

// Only the report's own bytes go out: the kernel takes a short event, and a key press need
// not copy the whole 4 KB event buffer twice.
bool UhidNode::SendInput(const std::vector<uint8_t>& report) {
    uhid_event event;
    event.type = UHID_INPUT2;
    if (report.size() > sizeof event.u.input2.data) {
        errno = EMSGSIZE;
        return false;
    }
    event.u.input2.size = static_cast<__u16>(report.size());
    std::copy(report.begin(), report.end(), event.u.input2.data);
    return Send(event, offsetof(uhid_event, u.input2.data) + report.size());
}

bool UhidNode::Read(uhid_event& event) {
    ssize_t got;
    do {
        got = ::read(fd_.get(), &event, sizeof event);
    } while (got < 0 && errno == EINTR);
    return got > 0;
}

bool UhidNode::ReplyGetReport(uint32_t id, uint16_t error, const std::vector<uint8_t>& report) {
    uhid_event event{};
    event.type = UHID_GET_REPORT_REPLY;
    auto& reply = event.u.get_report_reply;
    reply.id = id;
    reply.err = error;
    reply.size = static_cast<__u16>(std::min(report.size(), sizeof reply.data));
    std::copy_n(report.begin(), reply.size, reply.data);
    return Send(event);
}

bool UhidNode::ReplySetReport(uint32_t id, uint16_t error) {
    uhid_event event{};
    event.type = UHID_SET_REPORT_REPLY;
    event.u.set_report_reply.id = id;
    event.u.set_report_reply.err = error;
    return Send(event);
}

// uhid takes one event per write; the fd is non-blocking but writes never wait.
bool UhidNode::Send(const uhid_event& event, std::size_t length) {
    ssize_t written;
    do {
        written = ::write(fd_.get(), &event, length);
    } while (written < 0 && errno == EINTR);
    if (written >= 0 && written != static_cast<ssize_t>(length)) {
        errno = EIO;  // a short write leaves errno as it was
    }
    return written == static_cast<ssize_t>(length);
}

}  // namespace drivercore
