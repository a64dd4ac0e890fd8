/*
 * Turns the filter driver's trace callbacks into JSON records in the simulator's log. Requests,
 * key outcomes, stray releases and client endings go to the filter channel. A key that was not
 * withheld is also recorded on the system channel, as a key the system receives. Withheld, passed
 * and stray-release key lines share one layout through Record, and differ only in the event text
 * and the down flag.
 */
#include "sim/FilterTrace.h"

#include "sim/KeyNames.h"

namespace sim {

void FilterTrace::OnRequest(drivercore::ClientId client, uint32_t code, std::size_t inputLength,
                            bool failed) {
    // The client id is widened to int64_t for AddInt, and the request code is logged as a hex
    // string next to the input length and the failure flag.
    log_.Add(Channel::kFilter, JsonObject()
                                   .AddString("event", "request")
                                   .AddInt("client", static_cast<int64_t>(client))
                                   .AddHex("code", code)
                                   .AddInt("input", static_cast<int64_t>(inputLength))
                                   .AddBool("failed", failed));
}

void FilterTrace::OnStrayRelease(uint32_t code, int reported) {
    // The down flag is fixed to false here, since a release is never a press.
    Record("released, not held", code, false, reported);
}

void FilterTrace::OnKey(uint32_t code, bool pressed, bool withheld, int reported) {
    Record(withheld ? "withheld" : "passed", code, pressed, reported);
    // Withheld keys stop at the filter channel; only passed keys reach the system channel, and
    // there without the reported count.
    if (!withheld) {
        log_.Add(Channel::kSystem, JsonObject()
                                       .AddString("key", KeyName(code))
                                       .AddHex("code", code)
                                       .AddBool("down", pressed));
    }
}

// Each key record carries both the readable name and the hex code, so a code missing from the name
// table still shows its hex form as the name.
void FilterTrace::Record(const char* event, uint32_t code, bool pressed, int reported) {
    log_.Add(Channel::kFilter, JsonObject()
                                   .AddString("event", event)
                                   .AddString("key", KeyName(code))
                                   .AddHex("code", code)
                                   .AddBool("down", pressed)
                                   .AddInt("reported", reported));
}

void FilterTrace::OnListEnded(drivercore::ClientId client) {
    log_.Add(Channel::kFilter, JsonObject()
                                   .AddString("event", "client gone, its list ended")
                                   .AddInt("client", static_cast<int64_t>(client)));
}

void FilterTrace::OnClientDropped(drivercore::ClientId client) {
    log_.Add(Channel::kFilter, JsonObject()
                                   .AddString("event", "client fell behind, dropped")
                                   .AddInt("client", static_cast<int64_t>(client)));
}

}  // namespace sim
