#include "sim/FilterTrace.h"

#include "sim/KeyNames.h"

namespace sim {

void FilterTrace::OnRequest(drivercore::ClientId client, uint32_t code, std::size_t inputLength,
                            bool failed) {
    log_.Add(Channel::kFilter, JsonObject()
                                   .AddString("event", "request")
                                   .AddInt("client", static_cast<int64_t>(client))
                                   .AddHex("code", code)
                                   .AddInt("input", static_cast<int64_t>(inputLength))
                                   .AddBool("failed", failed));
}

void FilterTrace::OnKey(uint32_t code, bool pressed, bool withheld, int reported) {
    log_.Add(Channel::kFilter, JsonObject()
                                   .AddString("event", withheld ? "withheld" : "passed")
                                   .AddString("key", KeyName(code))
                                   .AddHex("code", code)
                                   .AddBool("down", pressed)
                                   .AddInt("reported", reported));
    if (!withheld) {
        log_.Add(Channel::kSystem, JsonObject()
                                       .AddString("key", KeyName(code))
                                       .AddHex("code", code)
                                       .AddBool("down", pressed));
    }
}

void FilterTrace::OnListCleared() {
    log_.Add(Channel::kFilter, JsonObject().AddString("event", "last client gone, list cleared"));
}

}  // namespace sim
