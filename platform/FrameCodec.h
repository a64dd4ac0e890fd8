#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// Length-prefixed frames on a byte stream: u32 little-endian body length, then the body.
// Both socket protocols (socket HID devices and the filter driver) ride on this.
constexpr std::size_t kMaxFrameBody = 16 * 1024;

std::vector<uint8_t> EncodeFrame(const std::vector<uint8_t>& body);

// Collects stream bytes and cuts them into frame bodies. A length above kMaxFrameBody
// poisons the reader: the peer is broken or hostile and the connection should be dropped.
class FrameReader {
public:
    void Append(const uint8_t* data, std::size_t length);
    // The next complete body, or nullopt when more bytes are needed (or the reader is bad).
    std::optional<std::vector<uint8_t>> Next();
    bool bad() const { return bad_; }

private:
    std::vector<uint8_t> buffer_;
    bool bad_ = false;
};

// Little-endian field helpers for frame bodies.
void PutU8(std::vector<uint8_t>& out, uint8_t value);
void PutU16(std::vector<uint8_t>& out, uint16_t value);
void PutU32(std::vector<uint8_t>& out, uint32_t value);
void PutBytes(std::vector<uint8_t>& out, const uint8_t* data, std::size_t length);

// Reads fields in order; any read past the end makes ok() false and yields zeros.
class BodyReader {
public:
    BodyReader(const uint8_t* data, std::size_t length) : data_(data), length_(length) {}
    explicit BodyReader(const std::vector<uint8_t>& body) : BodyReader(body.data(), body.size()) {}
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    std::vector<uint8_t> Bytes(std::size_t count);
    std::vector<uint8_t> Rest();
    std::size_t remaining() const { return length_ - offset_; }
    bool ok() const { return ok_; }

private:
    bool Take(std::size_t count);
    const uint8_t* data_;
    std::size_t length_;
    std::size_t offset_ = 0;
    bool ok_ = true;
};

}  // namespace platform
