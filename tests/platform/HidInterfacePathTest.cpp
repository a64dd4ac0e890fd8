/*
 * Checks how a hidraw or socket node is named as a Windows-style HID interface path, and how such
 * a path is read back. InterfacePaths gives one path per top-level collection of the node's report
 * descriptor. The path carries the ids, the bus, the interface and, when there are several
 * collections, a colNN part, followed by the node and a fixed suffix. ParseInterfacePath recovers
 * the node and a zero-based collection index, accepts upper-case text, and rejects paths whose
 * parts are missing or malformed.
 */
#include <gtest/gtest.h>

#include "SampleDescriptors.h"
#include "platform/linux/HidInterfacePath.h"

namespace {

using platform::HidNodeInfo;
using platform::InterfacePaths;
using platform::ParseInterfacePath;

HidNodeInfo Node(uint16_t bus, std::optional<uint8_t> interfaceNumber,
                 const testing_support::Bytes& descriptor, std::string node = "/dev/hidraw0") {
    // Vendor 1A2C and product 0E24 are fixed, so the expected paths differ only in bus, interface,
    // collection and node.
    HidNodeInfo info;
    info.node = std::move(node);
    info.bus = bus;
    info.vendorId = 0x1A2C;
    info.productId = 0x0E24;
    info.interfaceNumber = interfaceNumber;
    info.reportDescriptor = descriptor;
    return info;
}

TEST(HidInterfacePathTest, FormsOnePathPerTopLevelCollection) {
    using testing_support::kBootKeyboard;
    using testing_support::kCompositeKeyboard;
    using testing_support::kVendorControl;
    // Every formed path ends with this suffix, and parsing requires it.
    const std::wstring guid = L"#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    struct Case {
        const char* name;
        HidNodeInfo info;
        std::vector<std::wstring> expected;
    } const cases[] = {
        {"single interface, single collection",
         Node(0x03, std::nullopt, kBootKeyboard),
         {L"\\\\?\\hid#vid_1a2c&pid_0e24#/dev/hidraw0" + guid}},
        {"interface of a multi-interface device",
         Node(0x03, 0x0B, kBootKeyboard),
         {L"\\\\?\\hid#vid_1a2c&pid_0e24&mi_0b#/dev/hidraw0" + guid}},
        {"several collections",
         Node(0x03, 1, kVendorControl),
         {L"\\\\?\\hid#vid_1a2c&pid_0e24&mi_01&col01#/dev/hidraw0" + guid,
          L"\\\\?\\hid#vid_1a2c&pid_0e24&mi_01&col02#/dev/hidraw0" + guid}},
        {"socket device",
         Node(0x03, std::nullopt, kCompositeKeyboard, "sock:/run/vhid/hid/kbd.sock"),
         {L"\\\\?\\hid#vid_1a2c&pid_0e24&col01#sock:/run/vhid/hid/kbd.sock" + guid,
          L"\\\\?\\hid#vid_1a2c&pid_0e24&col02#sock:/run/vhid/hid/kbd.sock" + guid,
          L"\\\\?\\hid#vid_1a2c&pid_0e24&col03#sock:/run/vhid/hid/kbd.sock" + guid}},
        {"bluetooth gets no hid#vid_ and no interface",
         Node(0x05, 2, kBootKeyboard),
         {L"\\\\?\\hid#bus_0005&vid_1a2c&pid_0e24#/dev/hidraw0" + guid}},
        {"no usable collection", Node(0x03, std::nullopt, {0xA1, 0x01}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The interface is written as two lower-case hex digits (0x0B becomes mi_0b). colNN is
        // 1-based and appears only when there is more than one collection. Bus 0x05 gets a
        // bus_0005 part and no mi_ part, even with an interface number. A descriptor that yields
        // no collection gives no path.
        EXPECT_EQ(InterfacePaths(c.info), c.expected);
    }
}

TEST(HidInterfacePathTest, ReadsNodeAndCollectionBack) {
    const auto paths = InterfacePaths(
        Node(0x03, 1, testing_support::kVendorControl, "sock:/tmp/odd#name&col05.sock"));
    ASSERT_EQ(paths.size(), 2u);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto address = ParseInterfacePath(paths[i]);
        ASSERT_TRUE(address);
        EXPECT_EQ(address->node, "sock:/tmp/odd#name&col05.sock");
        // The index is zero-based: col01 reads back as 0 and col02 as 1.
        EXPECT_EQ(address->collection, i);
    }
}

TEST(HidInterfacePathTest, ParsesOrRejectsGivenPaths) {
    const std::wstring guid = L"#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    struct Case {
        std::wstring path;
        bool valid;
        std::string node;
        std::size_t collection;
    } const cases[] = {
        {L"\\\\?\\HID#VID_1A2C&PID_0E24&MI_00&COL0A#/dev/"
         L"hidraw7#{4D1E55B2-F16F-11CF-88CB-001111000030}",
         true, "/dev/hidraw7", 9},
        {L"\\\\?\\hid#vid_1a2c&pid_0e24#/dev/hidraw0" + guid, true, "/dev/hidraw0", 0},
        {L"\\\\?\\hid#bus_0005&vid_1a2c&pid_0e24&col02#/dev/hidraw0" + guid, true, "/dev/hidraw0",
         1},
        {L"", false, "", 0},
        {L"\\\\?\\hid#vid_1a2c&pid_0e24#/dev/hidraw0", false, "", 0},
        {L"\\\\?\\hid#vid_1a2c&pid_0e24" + guid, false, "", 0},
        {L"\\\\?\\hid#vid_1a2c&pid_0e24#" + guid, false, "", 0},
        {L"\\\\?\\usb#vid_1a2c&pid_0e24#/dev/hidraw0" + guid, false, "", 0},
        {L"\\\\?\\hid#vid_1a2c&pid_0e24&col00#/dev/hidraw0" + guid, false, "", 0},
        {L"\\\\?\\hid#vid_1a2c&pid_0e24&colzz#/dev/hidraw0" + guid, false, "", 0},
        {L"\\\\?\\hid#vid_1a2c&pid_0e24&col1#/dev/hidraw0" + guid, false, "", 0},
        {guid + guid, false, "", 0},
    };
    // COL0A is hex 10, so it reads back as index 9. col00 is rejected because numbering starts at
    // 1, colzz because it is not hex, and col1 because it has one digit. Paths are also rejected
    // when the suffix, the node or the hid# prefix is missing.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        const auto address = ParseInterfacePath(c.path);
        ASSERT_EQ(address.has_value(), c.valid);
        if (address) {
            EXPECT_EQ(address->node, c.node);
            EXPECT_EQ(address->collection, c.collection);
        }
    }
}

}  // namespace
