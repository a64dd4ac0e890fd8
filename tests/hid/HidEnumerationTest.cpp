/*
 * Tests EnumerateHidInterfaces. It lists the system's HID interfaces, keeps those whose path
 * passes the vendor, product, interface and collection filters, and fills each kept entry from the
 * listing and from a brief open that reads attributes and caps. A vendor of 0 or below matches any
 * vendor, an empty product list matches any product, and -1 matches any interface or collection
 * number. AddListing adds six interfaces lettered A to F, so a result reads as a string of letters
 * in listing order.
 */
#include <map>

#include "hid/HidDiscovery.h"
#include "hid/HidFixture.h"

namespace {

using fakes::HidCall;

constexpr char kClassGuidText[] = "4d1e55b2-f16f-11cf-88cb001111000030";

class HidEnumerationTest : public HidFixture {
protected:
    // A listing with one interface of each shape the filters tell apart.
    void AddListing() {
        // A is interface 0 with no collection, and B and C are interface 1 with collections 1 and
        // 2. D is another product with neither number in its path, E is another vendor, and F is a
        // Bluetooth path that no case lists.
        Add('A', fakes::MakeHidInterface(0x1A2C, 0x0E24, 0, -1, {0x06, 0x01}, 0x0101));
        Add('B', fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 1, {0x02, 0x0C}, 0x0101));
        Add('C', fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 2, {0x01, 0xFF00}, 0x0101));
        Add('D', fakes::MakeHidInterface(0x1A2C, 0x0E25, -1, -1, {0x06, 0x01}, 0x0200));
        Add('E', fakes::MakeHidInterface(0x046D, 0xC52B, 1, 2, {0x06, 0x01}, 0x0300));
        fakes::FakeHidInterface bluetooth;
        bluetooth.path = L"\\\\?\\bthid#{00001124-0000-1000-8000-00805f9b34fb}_vid&0002046d#x";
        Add('F', bluetooth);
    }

    void Add(char letter, fakes::FakeHidInterface hidInterface) {
        letters_[hidInterface.path] = letter;
        hid_.AddInterface(std::move(hidInterface));
    }

    // Joins the letters in result order, so a case checks order as well as membership.
    std::string Letters(const std::vector<HidInterfaceInfo>& result) {
        std::string letters;
        for (const HidInterfaceInfo& info : result) {
            letters += letters_[info.path];
        }
        return letters;
    }

    std::map<std::wstring, char> letters_;
};

struct FilterCase {
    int32_t vendorId;
    std::vector<int32_t> productIds;
    int32_t interfaceNumber;
    int32_t collectionNumber;
    std::string listed;
};

class HidFilterTest : public HidEnumerationTest,
                      public ::testing::WithParamInterface<FilterCase> {};

TEST_P(HidFilterTest, ListsThePassingInterfacesInOrder) {
    AddListing();
    const FilterCase& filter = GetParam();
    const auto result = EnumerateHidInterfaces(filter.vendorId, filter.productIds.data(),
                                               static_cast<int32_t>(filter.productIds.size()),
                                               filter.interfaceNumber, filter.collectionNumber);
    EXPECT_EQ(Letters(result), filter.listed);
}

// With no product list, vendor 0x1A2C passes A to D. Interface 1 narrows that to B and C, and
// adding collection 2 leaves only C.
INSTANTIATE_TEST_SUITE_P(
    Filters, HidFilterTest,
    ::testing::Values(
        FilterCase{0x1A2C, {}, -1, -1, "ABCD"}, FilterCase{0, {0x0E24}, -1, -1, "ABC"},
        FilterCase{-5, {0xC52B}, -1, -1, "E"}, FilterCase{0x1A2C, {0x0E25, 0x0E24}, -1, -1, "ABCD"},
        FilterCase{0x046D, {0x0E24}, -1, -1, ""}, FilterCase{0x1A2C, {}, 0, -1, "A"},
        FilterCase{0x1A2C, {}, 1, -1, "BC"}, FilterCase{0x1A2C, {}, 1, 2, "C"},
        FilterCase{0x1A2C, {}, -1, 1, "B"},
        // A path without &mi_ or &col fails a filter that names a number.
        FilterCase{0x1A2C, {0x0E25}, 0, -1, ""}, FilterCase{0x1A2C, {0x0E25}, -1, 0, ""},
        FilterCase{0x1A2C, {0x0E25}, -1, -1, "D"},
        // Negative numbers other than -1 pass nothing.
        FilterCase{0x1A2C, {}, -2, -1, ""}, FilterCase{0x1A2C, {}, -1, INT32_MIN, ""}));

// Each call has neither a positive vendor nor a usable product list: a null pointer, a negative
// count or a zero count. So nothing is listed and the platform is never called.
TEST_F(HidEnumerationTest, NoVendorAndNoProductAsksTheSystemNothing) {
    AddListing();
    const int32_t product = 0x0E24;
    EXPECT_TRUE(EnumerateHidInterfaces(0, nullptr, 1, -1, -1).empty());
    EXPECT_TRUE(EnumerateHidInterfaces(-1, &product, -1, -1, -1).empty());
    EXPECT_TRUE(EnumerateHidInterfaces(0, &product, 0, -1, -1).empty());
    EXPECT_TRUE(hid_.Calls().empty());
}

// The path, class GUID and flags come from the listing, and vendor, product and version from the
// attributes. Usage page and usage come from the caps, read through a single open with mode
// 0xC0000003 whose handle is then closed.
TEST_F(HidEnumerationTest, FillsEachElementFromTheListingAndTheOpenInterface) {
    fakes::FakeHidInterface keyboard =
        fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 2, {0x01, 0xFF00}, 0x0102);
    keyboard.interfaceFlags = 0x1;
    hid_.AddInterface(keyboard);
    const auto result = EnumerateHidInterfaces(0x1A2C, nullptr, 0, -1, -1);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].path, keyboard.path);
    EXPECT_EQ(result[0].interfaceClassGuid, platform::kHidInterfaceClassGuid);
    EXPECT_EQ(result[0].interfaceFlags, 0x1u);
    EXPECT_EQ(result[0].vendorId, 0x1A2C);
    EXPECT_EQ(result[0].productId, 0x0E24);
    EXPECT_EQ(result[0].versionNumber, 0x0102);
    EXPECT_EQ(result[0].collectionUsagePage, 0xFF00);
    EXPECT_EQ(result[0].collectionUsage, 0x01);
    const auto opens = hid_.Calls(HidCall::kOpen);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].openMode, 0xC0000003u);
    EXPECT_EQ(CountCalls(HidCall::kCloseHandle, keyboard.path), 1u);
}

// An interface that fails to open keeps its place with zero version and usage fields. One whose
// caps are missing keeps its attributes but has a zero usage page.
TEST_F(HidEnumerationTest, AnInterfaceThatCannotBeOpenedKeepsItsPlaceWithZeros) {
    auto first = fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 2, {0x01, 0xFF00}, 0x0102);
    first.openFails = true;
    auto second = fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 3, {0x01, 0xFF00}, 0x0102);
    second.caps.reset();
    hid_.AddInterface(first);
    hid_.AddInterface(second);
    const auto result = EnumerateHidInterfaces(0x1A2C, nullptr, 0, -1, -1);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].path, first.path);
    EXPECT_EQ(result[0].versionNumber, 0);
    EXPECT_EQ(result[0].collectionUsagePage, 0);
    EXPECT_EQ(result[0].collectionUsage, 0);
    EXPECT_EQ(result[1].versionNumber, 0x0102);  // the attributes still count
    EXPECT_EQ(result[1].collectionUsagePage, 0);
    EXPECT_TRUE(traces_.Contains("open dev: ffffffff\n"));
}

// Vendor 0x046D passes only E, yet the class is traced once and an index line appears for every
// listed interface, 0 to 5, not only for the ones that pass.
TEST_F(HidEnumerationTest, TracesTheClassAndEveryInterfaceIndex) {
    AddListing();
    EnumerateHidInterfaces(0x046D, nullptr, 0, -1, -1);
    const auto lines = traces_.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], std::string("got classs: guid={") + kClassGuidText + "}\n");
    for (int index = 0; index < 6; ++index) {
        EXPECT_TRUE(traces_.Contains(std::string("enum interface: guid={") + kClassGuidText +
                                     "} index=" + std::to_string(index) + "\n"));
    }
}

// A failed listing returns nothing and does not even trace the class line.
TEST_F(HidEnumerationTest, AListingThatFailsGivesNothing) {
    AddListing();
    hid_.SetListingFails(true);
    EXPECT_TRUE(EnumerateHidInterfaces(0x1A2C, nullptr, 0, -1, -1).empty());
    EXPECT_TRUE(traces_.Lines().empty());
}

// An empty FakeHidInterface has no path. It is skipped with a trace, and the entry after it is
// still listed.
TEST_F(HidEnumerationTest, AnEntryWithoutAPathIsSkippedWithATrace) {
    hid_.AddInterface(fakes::FakeHidInterface{});
    hid_.AddInterface(fakes::MakeHidInterface(0x1A2C, 0x0E24));
    EXPECT_EQ(EnumerateHidInterfaces(0x1A2C, nullptr, 0, -1, -1).size(), 1u);
    EXPECT_TRUE(traces_.Contains("获取接口信息失败\n"));
}

}  // namespace
