#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/SocketHidServer.h"

namespace platform {

// The reply body to one request body of a socket HID client, asking `behaviour` for the
// device's part. nullopt for a request that is not one of the protocol's: the client is
// broken or hostile and should be dropped.
std::optional<std::vector<uint8_t>> AnswerSocketHidRequest(const std::vector<uint8_t>& request,
                                                           const SocketHidIdentity& identity,
                                                           ISocketHidBehaviour& behaviour);

}  // namespace platform
