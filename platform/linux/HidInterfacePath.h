#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/HidNodeInfo.h"

namespace platform {

// The interface paths of a node, one per top-level collection of its report descriptor,
// in the Windows form
//   \\?\hid#vid_VVVV&pid_PPPP[&mi_II][&colCC]#<node>#{4d1e55b2-f16f-11cf-88cb-001111000030}
// Buses other than USB get "hid#bus_BBBB&vid_..." so the program never takes them for a
// USB keyboard. The node is written with '%', '#' and '&' escaped as %XX, so only the ids part
// can ever read as an interface's identity. Empty when the descriptor holds no usable
// collection.
std::vector<std::wstring> InterfacePaths(const HidNodeInfo& info);

// What opening a path needs: the node, the zero-based top-level collection, and the vendor and
// product the node must still have.
struct NodeAddress {
    std::string node;
    std::size_t collection = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};
std::optional<NodeAddress> ParseInterfacePath(const std::wstring& path);

}  // namespace platform
