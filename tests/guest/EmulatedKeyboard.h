#pragma once

#include <initializer_list>
#include <vector>

#include "SampleDescriptors.h"
#include "UhidDevice.h"
#include "platform/FilterProtocol.h"

// The keyboard the guest tests filter: two uhid devices with the configured identity (the
// interfaces of one USB keyboard): a boot keyboard, and a consumer control beside the vendor
// collection that takes the report-id-7 feature reports.
namespace guest {

using testing_support::Bytes;

class EmulatedKeyboard {
public:
    bool Plug() {
        return keys_.Create(testing_support::kBootKeyboard) &&
               control_.Create(testing_support::kVendorControl);
    }
    void Unplug() {
        keys_.Destroy();
        control_.Destroy();
    }
    // Boot keyboard reports: modifiers, reserved, six key slots.
    void Press(uint8_t usage) { keys_.Input({0, 0, usage, 0, 0, 0, 0, 0}); }
    void ReleaseKeys() { keys_.Input({0, 0, 0, 0, 0, 0, 0, 0}); }
    void Tap(uint8_t usage) {
        Press(usage);
        ReleaseKeys();
    }
    void TapConsumer(uint16_t usage) {
        control_.Input({1, static_cast<uint8_t>(usage), static_cast<uint8_t>(usage >> 8)});
        control_.Input({1, 0, 0});
    }

private:
    testing_support::UhidDevice keys_;
    testing_support::UhidDevice control_;
};

// A diverted-key list of the filter protocol.
inline std::vector<uint8_t> DivertedList(std::initializer_list<uint32_t> codes) {
    std::vector<uint8_t> list(filterproto::kDivertedListBytes, 0);
    std::size_t offset = 0;
    for (const uint32_t code : codes) {
        FilterKeyRecord{static_cast<uint16_t>(code), static_cast<uint8_t>(code >> 16),
                        FilterKeyRecord::kDivertedFlags}
            .Encode(list.data() + offset);
        offset += 4;
    }
    return list;
}

}  // namespace guest
