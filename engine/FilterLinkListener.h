#pragma once

namespace HidUsbFilter {

// Told on the monitor thread when the connection to the filter driver was lost (the driver
// went away or was killed). Whatever the program holds because of the driver's key events
// must be let go then: the releases of those keys will not come.
class IFilterLinkListener {
public:
    virtual ~IFilterLinkListener() = default;
    virtual void OnFilterLinkLost() = 0;
};

}  // namespace HidUsbFilter
