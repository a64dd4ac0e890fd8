#pragma once

#include <cstdint>
#include <vector>

#include "platform/FilterProtocol.h"

// Frame bodies of the filter driver protocol (see FilterProtocol.h), for both of its ends.
namespace filterproto {

std::vector<uint8_t> RequestBody(uint32_t requestId, uint32_t code, const uint8_t* input,
                                 uint32_t inputLength, uint32_t outputCapacity);
std::vector<uint8_t> CancelBody(uint32_t requestId);
std::vector<uint8_t> AnswerBody(uint32_t requestId, Status status,
                                const std::vector<uint8_t>& output);

}  // namespace filterproto
