#pragma once

#include <cstdint>
#include <vector>

// Report descriptors of the simulated and emulated devices and of the virtual output device. The
// keyboard's control collection is a vendor collection with report id 7: an 8-byte feature report
// and an 8-byte output report (7 data bytes each after the id). Other collections sit around it the
// way a gaming keyboard's do, so that the program has to pick the configured interface and
// collection.
namespace drivercore {

using Descriptor = std::vector<uint8_t>;

Descriptor VendorControlCollection();  // report id 7, feature + output + input
Descriptor ConsumerCollection(uint8_t reportId);
Descriptor SystemControlCollection(uint8_t reportId);
Descriptor BootKeyboardCollection();  // no report id: a boot keyboard interface
Descriptor MouseCollection(uint8_t reportId);

// The control interface: `vendorPosition` (1-based) is where the vendor collection sits among
// at least two top-level collections; the others are consumer and system controls.
Descriptor ControlInterfaceDescriptor(int vendorPosition);

// The virtual output device's two halves: the vendor collection (usage page 0xFF00, usage
// 0x01) that takes the 64-byte output report 5, and the input collections below.
Descriptor VirtualControlDescriptor();
Descriptor VirtualInputDescriptor();

// The virtual output device in one: first the vendor collection (usage page 0xFF00, usage 0x01)
// that takes the 64-byte output report 5, then keyboard (input 1: a pad byte and a 256-bit
// usage bitmap), mouse (input 2), consumer control (input 3) and system control (input 4).
Descriptor VirtualDeviceDescriptor();

}  // namespace drivercore
