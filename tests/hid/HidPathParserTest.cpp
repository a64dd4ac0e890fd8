/*
 * Tests ParseHidInterfacePath. It searches a wide path, in either case, for hid#vid_ and &pid_
 * with four characters each, plus optional &rev_, &mi_ and &col parts. It writes the numbers
 * through optional pointers as hex, with -1 for an absent part, and on no match it returns false
 * and writes nothing. The last suite builds paths with platform::InterfacePaths from node info and
 * shows that only the identity part of such a path can match, never the node name; among these
 * cases only bus 0x03 yields a path that parses.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "../platform/SampleDescriptors.h"
#include "hid/HidDiscovery.h"
#include "platform/linux/HidInterfacePath.h"

namespace {

// ids holds the four numbers a matching path must yield, with -1 for an absent part.
struct PathCase {
    const wchar_t* path;
    HidPathIds ids;
};

class HidPathParserTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(HidPathParserTest, ReadsTheFourNumbers) {
    // The sevens show which outputs the parser overwrote.
    HidPathIds ids{7, 7, 7, 7};
    ASSERT_TRUE(ParseHidInterfacePath(GetParam().path, &ids.vendorId, &ids.productId,
                                      &ids.interfaceNumber, &ids.collectionNumber));
    EXPECT_EQ(ids.vendorId, GetParam().ids.vendorId);
    EXPECT_EQ(ids.productId, GetParam().ids.productId);
    EXPECT_EQ(ids.interfaceNumber, GetParam().ids.interfaceNumber);
    EXPECT_EQ(ids.collectionNumber, GetParam().ids.collectionNumber);
}

// These examples show how the numbers are read: mi_12 gives interface 2, col1f gives collection
// 0xF, and a rev_ part is skipped between the product and the interface.
INSTANTIATE_TEST_SUITE_P(
    Paths, HidPathParserTest,
    ::testing::Values(PathCase{L"\\\\?\\hid#vid_046d&pid_c52b&mi_01&col02#7&1b2c3d4e&0&0001#"
                               L"{4d1e55b2-f16f-11cf-88cb-001111000030}",
                               {0x046D, 0xC52B, 1, 2}},
                      PathCase{L"\\\\?\\HID#VID_1A2C&PID_0E24&MI_00#8&2a3b4c5d&0&0000#"
                               L"{4d1e55b2-f16f-11cf-88cb-001111000030}",
                               {0x1A2C, 0x0E24, 0, -1}},
                      PathCase{L"\\\\?\\hid#vid_1a2c&pid_0e24&REV_0102&MI_01&Col03#x",
                               {0x1A2C, 0x0E24, 1, 3}},
                      PathCase{L"\\\\?\\hid#vid_1a2c&pid_0e24&mi_12#x", {0x1A2C, 0x0E24, 2, -1}},
                      PathCase{L"\\\\?\\hid#vid_1a2c&pid_0e24&col1f#x", {0x1A2C, 0x0E24, -1, 0xF}},
                      PathCase{L"hid#vid_1a2c&pid_0e24", {0x1A2C, 0x0E24, -1, -1}},
                      // The pattern takes letters past f; reading stops at the first one.
                      PathCase{L"hid#vid_1g2c&pid_zz24&mi_0z&colzz", {0x1, 0, 0, 0}},
                      // The unanchored search finds the pattern anywhere.
                      PathCase{L"prefix hid#vid_0001&pid_0002&mi_03&col04 suffix", {1, 2, 3, 4}},
                      // A malformed optional part is simply not part of the match.
                      PathCase{L"hid#vid_0001&pid_0002&mi_3&col04", {1, 2, -1, -1}},
                      PathCase{L"hid#vid_0001&pid_0002&rev_12&mi_03", {1, 2, -1, -1}},
                      PathCase{L"\\\\?\\hid#vid_deed&pid_feed&col01#sock:/run/vhid/hid/vhidev#"
                               L"{4d1e55b2-f16f-11cf-88cb-001111000030}",
                               {0xDEED, 0xFEED, -1, 1}}));

class HidPathMismatchTest : public ::testing::TestWithParam<std::wstring> {};

TEST_P(HidPathMismatchTest, DoesNotMatchAndWritesNothing) {
    // Every output still holding 7 shows that a mismatch writes nothing.
    HidPathIds ids{7, 7, 7, 7};
    EXPECT_FALSE(ParseHidInterfacePath(GetParam().c_str(), &ids.vendorId, &ids.productId,
                                       &ids.interfaceNumber, &ids.collectionNumber));
    EXPECT_EQ(ids.vendorId, 7);
    EXPECT_EQ(ids.productId, 7);
    EXPECT_EQ(ids.interfaceNumber, 7);
    EXPECT_EQ(ids.collectionNumber, 7);
}

// The cases are ids that are too short or in the wrong order, non-alphanumeric digits, usb# in
// place of hid#, and a missing #. Others are very long inputs and stray code units, none of which
// may match.
INSTANTIATE_TEST_SUITE_P(
    BadPaths, HidPathMismatchTest,
    ::testing::Values(L"", L"\\\\?\\bthid#{00001124-0000-1000-8000-00805f9b34fb}_vid&0002046d",
                      L"hid#vid_046", L"hid#vid_046d", L"hid#vid_046d&pid_c5",
                      L"hid#vid_046d&pid_c5#b", L"hid#vid_04-d&pid_c52b", L"hid#vid__46d&pid_c52b",
                      L"hidvid_046d&pid_c52b", L"hid#pid_c52b&vid_046d",
                      L"\\\\?\\usb#vid_046d&pid_c52b&mi_01",
                      std::wstring(L"hid#vid_") + L'\x01' + L"46d&pid_c52b",
                      std::wstring(100000, L'h'), std::wstring(50000, L'#') + L"hid#vid_",
                      L"\xFFFF\xD800\x0001 garbage \x7F\x80 &mi_01&col02"));

// A null path returns false and leaves the vendor output untouched.
TEST(HidPathParserLimitsTest, AbsentPathDoesNotMatch) {
    int32_t vendorId = 7;
    EXPECT_FALSE(ParseHidInterfacePath(nullptr, &vendorId, nullptr, nullptr, nullptr));
    EXPECT_EQ(vendorId, 7);
}

// Null output pointers are skipped, and a path with no mi_ or col still matches.
TEST(HidPathParserLimitsTest, EveryOutputIsOptional) {
    int32_t collection = 7;
    EXPECT_TRUE(ParseHidInterfacePath(L"hid#vid_0001&pid_0002&col03", nullptr, nullptr, nullptr,
                                      &collection));
    EXPECT_EQ(collection, 3);
    EXPECT_TRUE(
        ParseHidInterfacePath(L"hid#vid_0001&pid_0002", nullptr, nullptr, nullptr, nullptr));
}

// A match in capitals, 200000 characters into the path, is still found.
TEST(HidPathParserLimitsTest, FindsThePatternAtTheEndOfAVeryLongPath) {
    const std::wstring path = std::wstring(200000, L'x') + L"HID#VID_00AB&PID_00CD&MI_01";
    int32_t vendorId = 0;
    int32_t interfaceNumber = 0;
    EXPECT_TRUE(ParseHidInterfacePath(path.c_str(), &vendorId, nullptr, &interfaceNumber, nullptr));
    EXPECT_EQ(vendorId, 0xAB);
    EXPECT_EQ(interfaceNumber, 1);
}

// Whoever creates a socket device picks its file name, so nothing in a node's own name may
// read as the identity of a USB interface.
struct NodeNameCase {
    // bus and node go into the node info; parses and ids are what parsing the one resulting path
    // must give, with HidPathIds{} where nothing should be written.
    const char* name;
    uint16_t bus;
    std::string node;
    bool parses;
    HidPathIds ids;
};

class NodeNameTest : public ::testing::TestWithParam<NodeNameCase> {};

TEST_P(NodeNameTest, OnlyTheIdentityPartOfAListedPathCanMatch) {
    platform::HidNodeInfo info;
    info.node = GetParam().node;
    info.bus = GetParam().bus;
    info.vendorId = 0x046D;
    info.productId = 0xC52B;
    info.reportDescriptor = testing_support::kBootKeyboard;
    // InterfacePaths takes vendor and product from the info, so the bus 0x03 node named like
    // 1a2c/0e24 still parses as 046D/C52B with no interface or collection.
    const std::vector<std::wstring> paths = platform::InterfacePaths(info);
    ASSERT_EQ(paths.size(), 1u);
    HidPathIds ids;
    EXPECT_EQ(ParseHidInterfacePath(paths[0].c_str(), &ids.vendorId, &ids.productId,
                                    &ids.interfaceNumber, &ids.collectionNumber),
              GetParam().parses);
    EXPECT_EQ(ids.vendorId, GetParam().ids.vendorId);
    EXPECT_EQ(ids.productId, GetParam().ids.productId);
    EXPECT_EQ(ids.interfaceNumber, GetParam().ids.interfaceNumber);
    EXPECT_EQ(ids.collectionNumber, GetParam().ids.collectionNumber);
    // The node is recovered from the path unchanged, so the path carries the node name without the
    // parser reading it as identity.
    const auto address = platform::ParseInterfacePath(paths[0]);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->node, GetParam().node);
}

// The socket names spell an identity in lower case, in capitals and in a percent-escaped form, and
// none of them parses on buses 0x05, 0x06 or 0x18.
INSTANTIATE_TEST_SUITE_P(
    Nodes, NodeNameTest,
    ::testing::Values(NodeNameCase{"bluetoothSocketNamedAsTheKeyboard", 0x05,
                                   "sock:/run/vhid/hid/hid#vid_1a2c&pid_0e24&mi_01&col02.sock",
                                   false, HidPathIds{}},
                      NodeNameCase{"virtualSocketNamedInCapitals", 0x06,
                                   "sock:/tmp/HID#VID_1A2C&PID_0E24", false, HidPathIds{}},
                      NodeNameCase{"i2cSocketWithAnEscapeLookalike", 0x18,
                                   "sock:/tmp/hid%23vid_1a2c%26pid_0e24#hid#vid_1a2c&pid_0e24",
                                   false, HidPathIds{}},
                      NodeNameCase{"usbSocketNamedAsAnotherDevice",
                                   0x03,
                                   "sock:/run/vhid/hid/hid#vid_1a2c&pid_0e24&mi_01&col02.sock",
                                   true,
                                   {0x046D, 0xC52B, -1, -1}},
                      NodeNameCase{
                          "usbHidraw", 0x03, "/dev/hidraw3", true, {0x046D, 0xC52B, -1, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
