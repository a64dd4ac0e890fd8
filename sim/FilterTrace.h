#pragma once

#include "driver/core/FilterDriver.h"
#include "sim/SimLog.h"

namespace sim {

// The filter driver's record in the simulator's log: requests and what became of each key on
// the filter channel, the keys that reached the system on the system channel.
class FilterTrace : public drivercore::IFilterTrace {
public:
    explicit FilterTrace(SimLog& log) : log_(log) {}

    void OnRequest(drivercore::ClientId client, uint32_t code, std::size_t inputLength,
                   bool failed) override;
    void OnKey(uint32_t code, bool pressed, bool withheld, int reported) override;
    void OnStrayRelease(uint32_t code, int reported) override;
    void OnListEnded(drivercore::ClientId client) override;
    void OnClientDropped(drivercore::ClientId client) override;

private:
    void Record(const char* event, uint32_t code, bool pressed, int reported);

    SimLog& log_;
};

}  // namespace sim
