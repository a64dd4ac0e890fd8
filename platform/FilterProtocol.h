#pragma once

#include <cstdint>

// The filter driver's control device is the Unix stream socket $VHID_ROOT/vhidflt. Frames use
// FrameCodec.h framing; every body starts with one kind byte; integers are little-endian.
//
//   kRequest  client -> driver  u32 request id, u32 code, u32 input length,
//                               u32 output capacity, input bytes
//   kCancel   client -> driver  u32 request id: answer that request as cancelled if it is
//                               still pending (nothing otherwise)
//   kAnswer   driver -> client  u32 request id, u8 status (Status), u32 output length,
//                               output bytes (at most the request's output capacity)
//
// Each request gets exactly one answer; requests from several threads on one connection are
// told apart by their ids, and answers may come in any order. A request the driver cannot
// serve is answered kFailed. Each connection has its own diverted list, which ends with the
// connection, so a program that dies never leaves keys withheld.
namespace filterproto {

enum Kind : uint8_t {
    kRequest = 1,
    kCancel = 2,
    kAnswer = 3,
};

enum Status : uint8_t {
    kCompleted = 0,
    kCancelled = 1,
    kFailed = 2,
};

// Request codes (device type 0x22, buffered).
constexpr uint32_t kStartMonitorFirst = 0x226008;   // no input, no output
constexpr uint32_t kStartMonitorSecond = 0x22600C;  // no input, no output
constexpr uint32_t kResumeMonitor = 0x226010;       // 4 bytes input: u32 0
constexpr uint32_t kNextKeyEvent = 0x226044;        // 4 bytes output: FilterKeyRecord
constexpr uint32_t kSetDivertedKeys = 0x22A000;     // 1024 (or 256 zero) bytes input

constexpr uint32_t kDivertedListBytes = 1024;
constexpr uint32_t kDivertedListSlots = 256;

// Name of the control socket under $VHID_ROOT.
constexpr const char* kSocketName = "vhidflt";

}  // namespace filterproto

// The filter driver's 4-byte little-endian key record: usage id, usage page (low 8 bits),
// flags. In a key event bit 0 of the flags means a press.
struct FilterKeyRecord {
    static constexpr uint8_t kPressedBit = 0x01;
    static constexpr uint8_t kDivertedFlags = 0x02;

    uint16_t usage = 0;
    uint8_t usagePage = 0;
    uint8_t flags = 0;

    static FilterKeyRecord Decode(const uint8_t* bytes) {
        return {static_cast<uint16_t>(bytes[0] | bytes[1] << 8), bytes[2], bytes[3]};
    }
    void Encode(uint8_t* bytes) const {
        bytes[0] = static_cast<uint8_t>(usage & 0xFF);
        bytes[1] = static_cast<uint8_t>(usage >> 8);
        bytes[2] = usagePage;
        bytes[3] = flags;
    }
    bool pressed() const { return (flags & kPressedBit) != 0; }
};
