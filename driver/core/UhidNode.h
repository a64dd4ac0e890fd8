#pragma once

#include <linux/uhid.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/UniqueFd.h"

namespace drivercore {

struct UhidIdentity {
    std::string name;
    std::string phys;
    uint16_t bus = 0x03;  // USB
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint16_t version = 0;
    std::vector<uint8_t> descriptor;
};

// One kernel HID device made through /dev/uhid. The kernel answers nothing by itself: the
// owner reads every event and answers feature requests, or the requester waits 5 s.
class UhidNode {
public:
    UhidNode() = default;
    ~UhidNode() { Destroy(); }
    UhidNode(const UhidNode&) = delete;
    UhidNode& operator=(const UhidNode&) = delete;

    // False when /dev/uhid cannot be opened or takes no device. A descriptor the kernel
    // rejects still succeeds here: no UHID_START follows.
    bool Create(const UhidIdentity& identity);
    void Destroy();

    // False when the kernel did not take the report; errno says why.
    bool SendInput(const std::vector<uint8_t>& report);
    // The next event; false when none could be read (EAGAIN on the non-blocking fd, or gone).
    bool Read(uhid_event& event);
    bool ReplyGetReport(uint32_t id, uint16_t error, const std::vector<uint8_t>& report);
    bool ReplySetReport(uint32_t id, uint16_t error);

    int fd() const { return fd_.get(); }

private:
    bool Send(const uhid_event& event, std::size_t length = sizeof(uhid_event));
    platform::UniqueFd fd_;
};

}  // namespace drivercore
