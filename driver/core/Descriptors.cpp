#include "driver/core/Descriptors.h"

#include <algorithm>

#include "driver/core/VirtualInputReport.h"

namespace drivercore {
namespace {

Descriptor Join(std::initializer_list<Descriptor> parts) {
    Descriptor all;
    for (const Descriptor& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A 16-bit array input of one usage, as consumer and system controls report a held usage.
Descriptor SixteenBitUsageCollection(uint8_t page, uint8_t usage, uint8_t reportId) {
    return {0x05, page, 0x09, usage, 0xA1, 0x01, 0x85, reportId, 0x15, 0x00, 0x26, 0xFF, 0x03,
            0x19, 0x00, 0x2A, 0xFF,  0x03, 0x75, 0x10, 0x95,     0x01, 0x81, 0x00, 0xC0};
}

}  // namespace

Descriptor VendorControlCollection() {
    return {
        0x06, 0x01, 0xFF,  // usage page (vendor 0xFF01)
        0x09, 0x01,        // usage 1
        0xA1, 0x01,        // collection (application)
        0x85, 0x07,        //   report id 7
        0x15, 0x00,        //   logical minimum 0
        0x26, 0xFF, 0x00,  //   logical maximum 255
        0x75, 0x08,        //   report size 8
        0x95, 0x07,        //   report count 7
        0x09, 0x02,        //   usage 2
        0xB1, 0x02,        //   feature (data, variable, absolute)
        0x09, 0x03,        //   usage 3
        0x91, 0x02,        //   output
        0x09, 0x04,        //   usage 4
        0x81, 0x02,        //   input
        0xC0,              // end collection
    };
}

Descriptor ConsumerCollection(uint8_t reportId) {
    return SixteenBitUsageCollection(0x0C, 0x01, reportId);
}

Descriptor SystemControlCollection(uint8_t reportId) {
    return SixteenBitUsageCollection(0x01, 0x80, reportId);
}

Descriptor BootKeyboardCollection() {
    return {
        0x05, 0x01, 0x09, 0x06, 0xA1, 0x01,                          // generic desktop, keyboard
        0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00,              // modifier bits
        0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02,              //
        0x75, 0x08, 0x95, 0x01, 0x81, 0x01,                          // reserved byte
        0x19, 0x00, 0x29, 0xFF, 0x26, 0xFF, 0x00,                    // six key slots
        0x75, 0x08, 0x95, 0x06, 0x81, 0x00,                          //
        0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x75, 0x01,              // LED output
        0x95, 0x05, 0x91, 0x02, 0x75, 0x03, 0x95, 0x01, 0x91, 0x01,  //
        0xC0,
    };
}

Descriptor MouseCollection(uint8_t reportId) {
    return {
        0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, reportId,              // generic desktop, mouse
        0x09, 0x01, 0xA1, 0x00,                                          // pointer, physical
        0x05, 0x09, 0x19, 0x01, 0x29, 0x08, 0x15, 0x00,                  // eight buttons
        0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02,                  //
        0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09, 0x38,                  // X, Y, wheel
        0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x03,     0x81, 0x06,  // relative
        0xC0, 0xC0,
    };
}

Descriptor ControlInterfaceDescriptor(int vendorPosition) {
    const int position = std::max(vendorPosition, 1);
    const int count = std::max(position, 2);
    Descriptor all;
    uint8_t nextReportId = 1;
    for (int i = 1; i <= count; ++i) {
        Descriptor part;
        if (i == position) {
            part = VendorControlCollection();
        } else if (i % 2 == 1) {
            part = ConsumerCollection(nextReportId++);
        } else {
            part = SystemControlCollection(nextReportId++);
        }
        if (nextReportId == 7) {
            ++nextReportId;  // 7 belongs to the vendor collection
        }
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Descriptor VirtualControlDescriptor() {
    return {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,        // vendor 0xFF00, usage 1
        0x85, 0x05, 0x15, 0x00, 0x26, 0xFF, 0x00,        //   report id 5
        0x75, 0x08, 0x95, 0x3F, 0x09, 0x01, 0x91, 0x02,  //   63 bytes output
        0xC0,
    };
}

// The keyboard's bitmap in chunks of 32 usages, one report each (see VirtualInputReports).
Descriptor VirtualKeyboardCollection() {
    Descriptor keyboard = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01};  // generic desktop, keyboard
    for (std::size_t chunk = 0; chunk < kKeyChunks; ++chunk) {
        const auto id = static_cast<uint8_t>(kFirstKeyChunkId + chunk);
        const auto first = static_cast<uint8_t>(chunk * kKeyChunkBytes * 8);
        const auto last = static_cast<uint8_t>(first + kKeyChunkBytes * 8 - 1);
        const Descriptor report = {
            0x85, id,     // report id
            0x05, 0x07,   // usage page (keyboard)
            0x19, first,  // usage minimum
            0x29, last,   // usage maximum
            0x15, 0x00,   // logical minimum 0
            0x25, 0x01,   // logical maximum 1
            0x75, 0x01,   // report size 1
            0x95, 0x20,   // report count 32
            0x81, 0x02,   // input (data, variable, absolute)
        };
        keyboard.insert(keyboard.end(), report.begin(), report.end());
    }
    keyboard.push_back(0xC0);
    return keyboard;
}

Descriptor VirtualInputDescriptor() {
    return Join({VirtualKeyboardCollection(), MouseCollection(2), ConsumerCollection(3),
                 SystemControlCollection(4)});
}

Descriptor VirtualDeviceDescriptor() {
    return Join({VirtualControlDescriptor(), VirtualInputDescriptor()});
}

}  // namespace drivercore
