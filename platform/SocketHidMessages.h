#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/SocketHidServer.h"

// Frame bodies of the socket HID protocol (SocketHidProtocol.h), shared by the device side
// and the program's client so both read and write the same layout.
namespace sockhid {

std::vector<uint8_t> EncodeInfoRequest();
std::vector<uint8_t> EncodeInfo(const platform::SocketHidIdentity& identity);
std::optional<platform::SocketHidIdentity> DecodeInfo(const std::vector<uint8_t>& body);

std::vector<uint8_t> EncodeSetFeature(const uint8_t* report, std::size_t length);
std::vector<uint8_t> EncodeGetFeature(uint8_t reportId, uint16_t length);
std::vector<uint8_t> EncodeWrite(const uint8_t* report, std::size_t length);

struct Reply {
    uint8_t status = 0;            // 0 done, else an errno value
    std::vector<uint8_t> payload;  // what follows the status byte
};
std::vector<uint8_t> EncodeReply(uint8_t status, const std::vector<uint8_t>& payload);
std::optional<Reply> DecodeReply(const std::vector<uint8_t>& body);

}  // namespace sockhid
