/*
 * Provides length-prefixed framing and a little-endian field codec. EncodeFrame puts a u32 length
 * in front of a body. FrameReader buffers stream bytes, and Next cuts off one complete body at a
 * time, poisoning the reader on an oversized length. The Put helpers append fields, and BodyReader
 * reads them back in order, latching failure at the first overrun.
 */
#include "platform/FrameCodec.h"

namespace platform {

std::vector<uint8_t> EncodeFrame(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> frame;
    frame.reserve(4 + body.size());
    PutU32(frame, static_cast<uint32_t>(body.size()));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

void FrameReader::Append(const uint8_t* data, std::size_t length) {
    if (!bad_) {
        buffer_.insert(buffer_.end(), data, data + length);
    }
}

std::optional<std::vector<uint8_t>> FrameReader::Next() {
    // With fewer than 4 bytes, the length itself is not known yet.
    if (bad_ || buffer_.size() < 4) {
        return std::nullopt;
    }
    BodyReader header(buffer_.data(), 4);
    const uint32_t length = header.U32();
    // Once the reader is bad, the buffer is dropped and Append ignores new bytes, so Next answers
    // nullopt for good.
    if (length > kMaxFrameBody) {
        bad_ = true;
        buffer_.clear();
        return std::nullopt;
    }
    // Example: 16 buffered bytes with length 10 yield a 10-byte body and leave 2 bytes toward the
    // next frame.
    if (buffer_.size() < 4 + static_cast<std::size_t>(length)) {
        return std::nullopt;
    }
    std::vector<uint8_t> body(buffer_.begin() + 4, buffer_.begin() + 4 + length);
    buffer_.erase(buffer_.begin(), buffer_.begin() + 4 + length);
    return body;
}

void PutU8(std::vector<uint8_t>& out, uint8_t value) { out.push_back(value); }

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, static_cast<uint16_t>(value));
    PutU16(out, static_cast<uint16_t>(value >> 16));
}

void PutBytes(std::vector<uint8_t>& out, const uint8_t* data, std::size_t length) {
    out.insert(out.end(), data, data + length);
}

bool BodyReader::Take(std::size_t count) {
    // Comparing against length_ - offset_ cannot overflow, because offset_ never passes length_. A
    // failure stays latched for all later reads.
    if (!ok_ || count > length_ - offset_) {
        ok_ = false;
        return false;
    }
    return true;
}

uint8_t BodyReader::U8() {
    if (!Take(1)) {
        return 0;
    }
    return data_[offset_++];
}

uint16_t BodyReader::U16() {
    const uint16_t low = U8();
    const uint16_t high = U8();
    // After a short read the second U8 fails too, so the whole field reads as 0, never a half
    // value. Example: bytes 34 12 give 0x1234.
    return ok_ ? static_cast<uint16_t>(low | (high << 8)) : 0;
}

uint32_t BodyReader::U32() {
    const uint32_t low = U16();
    const uint32_t high = U16();
    return ok_ ? (low | (high << 16)) : 0;
}

std::vector<uint8_t> BodyReader::Bytes(std::size_t count) {
    if (!Take(count)) {
        return {};
    }
    std::vector<uint8_t> bytes(data_ + offset_, data_ + offset_ + count);
    offset_ += count;
    return bytes;
}

// Rest takes everything left, so it fails only if an earlier read already failed.
std::vector<uint8_t> BodyReader::Rest() { return Bytes(remaining()); }

}  // namespace platform
