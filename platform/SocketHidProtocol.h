#pragma once

#include <cstdint>

// Socket HID devices: each HID interface of a simulated (or otherwise user-space) device is a
// Unix stream socket under $VHID_ROOT/hid/ (any name ending in ".sock"). The program's HID
// layer lists and opens them beside the kernel's hidraw nodes. A client sends one request
// frame at a time (FrameCodec.h framing) and reads its reply before the next; the device
// may close the connection at any time (an unplugged device), and does so at once for a
// frame that is not a request below or is longer than kMaxFrameBody.
//
// Every body starts with one kind byte. All integers little-endian.
//
//   kInfoRequest  client -> device  (nothing)
//   kInfo         device -> client  u16 vendor, u16 product, u16 version (bcdDevice),
//                                   u16 bus (kBusUsb), u8 hasInterfaceNumber (0/1),
//                                   u8 interfaceNumber, u8 interfaceCount (USB interfaces of
//                                   the device), report descriptor bytes (the rest)
//   kSetFeature   client -> device  report bytes, report id first
//   kGetFeature   client -> device  u8 report id, u16 length wanted (report id included)
//   kWrite        client -> device  output report bytes, report id first
//   kReply        device -> client  u8 status (0 done, else an errno value such as EIO or
//                                   EPIPE for a refused report), then for kGetFeature the
//                                   report bytes (report id first), for kWrite u32 bytes taken
namespace sockhid {

enum Kind : uint8_t {
    kInfoRequest = 1,
    kInfo = 2,
    kSetFeature = 3,
    kGetFeature = 4,
    kWrite = 5,
    kReply = 6,
};

constexpr uint16_t kBusUsb = 0x03;

// Folder under $VHID_ROOT holding the device sockets.
constexpr const char* kHidFolder = "hid";

}  // namespace sockhid
