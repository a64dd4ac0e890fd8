#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "platform/linux/UniqueFd.h"

namespace blackbox {

// The program with key A re-mapped to B, started against the simulator: true once the filter
// driver diverts A and the program waits for its keys.
bool StartWithARemappedToB(ProgramRun& run);

// How often a key went down and came up in a stream of records. `key` is how the records name
// it: "\"name\":\"B\"" on the virtual device, "\"key\":\"A\"" at the system.
struct Strokes {
    int presses = 0;
    int releases = 0;
    bool operator==(const Strokes&) const = default;
};
Strokes CountStrokes(const std::vector<std::string>& records, const std::string& key);
// The sequence number of the last of the records, or `after` when there are none.
int64_t LastSeq(const std::vector<std::string>& records, int64_t after);

// True once the virtual device and the system got no record for half a second: the program has
// worked through what it was sent.
bool Settled(const ProgramRun& run);

// A client of the filter driver of its own, beside the program, speaking the wire protocol.
class RawFilterClient {
public:
    explicit RawFilterClient(const ProgramRun& run);
    // Sends a request and waits for its answer: true when it completed.
    bool Ask(uint32_t code, const std::vector<uint8_t>& input = {}, uint32_t capacity = 0);
    // Diverts these keys (key codes: page << 16 | usage).
    bool Divert(const std::vector<uint32_t>& codes);

private:
    platform::UniqueFd fd_;
    uint32_t nextId_ = 1;
};

}  // namespace blackbox
