#pragma once

#include <linux/input.h>

#include <bitset>

namespace vhidflt {

// The keys an event node holds now (EVIOCGKEY): what the filter trusts once the kernel has
// dropped some of the node's events.
class IHeldKeys {
public:
    virtual ~IHeldKeys() = default;
    virtual std::bitset<KEY_CNT> HeldKeys() const = 0;
};

}  // namespace vhidflt
