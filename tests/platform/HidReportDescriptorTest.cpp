/*
 * Checks ParseReportDescriptor and TopLevelCollectionCaps against sample descriptors, hand-built
 * byte cases, hostile input, every truncation of the real descriptors and random bytes.
 * Well-formed input goes through ExpectCollections, which compares each parsed top-level
 * collection, in order, with an expected HidCaps. Malformed input checks only the complete flag,
 * the error text and how many collections were kept. The parser is expected to keep the
 * collections it closed before a fault, and to leave its error text empty exactly when it
 * completes.
 */
#include <gtest/gtest.h>

#include <random>

#include "SampleDescriptors.h"
#include "platform/HidReportDescriptor.h"

namespace {

using platform::HidCaps;
using platform::ParseReportDescriptor;
using testing_support::Bytes;
using testing_support::kBootKeyboard;
using testing_support::kCompositeKeyboard;
using testing_support::kVendorControl;

// Takes the usage page before the usage, the order the cases list them in, then the input, output
// and feature byte lengths.
HidCaps Caps(uint16_t page, uint16_t usage, uint16_t in, uint16_t out, uint16_t feature) {
    return HidCaps{usage, page, in, out, feature};
}

// Only the usage page, usage and the three byte lengths of each collection are compared; other
// HidCaps fields are not checked.
void ExpectCollections(const Bytes& descriptor, const std::vector<HidCaps>& expected) {
    const auto info = ParseReportDescriptor(descriptor);
    // The parser's error text is streamed, so a failed expectation shows why parsing stopped.
    EXPECT_TRUE(info.complete) << info.error;
    // An ASSERT rather than an EXPECT, so a count mismatch ends the check before the loop indexes
    // past the parsed collections.
    ASSERT_EQ(info.collections.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("collection " + std::to_string(i));
        EXPECT_EQ(info.collections[i].usagePage, expected[i].usagePage);
        EXPECT_EQ(info.collections[i].usage, expected[i].usage);
        EXPECT_EQ(info.collections[i].inputReportByteLength, expected[i].inputReportByteLength);
        EXPECT_EQ(info.collections[i].outputReportByteLength, expected[i].outputReportByteLength);
        EXPECT_EQ(info.collections[i].featureReportByteLength, expected[i].featureReportByteLength);
    }
}

TEST(HidReportDescriptorTest, BootKeyboardCountsTheIdByteWithoutReportIds) {
    ExpectCollections(kBootKeyboard, {Caps(0x01, 0x06, 9, 2, 0)});
}

TEST(HidReportDescriptorTest, CompositeKeyboardGivesEachCollectionItsOwnReports) {
    ExpectCollections(kCompositeKeyboard, {Caps(0x01, 0x06, 9, 2, 0), Caps(0x0C, 0x01, 3, 0, 0),
                                           Caps(0x01, 0x80, 2, 0, 0)});
}

TEST(HidReportDescriptorTest, VendorCollectionTakesEightByteReportsWithId7) {
    ExpectCollections(kVendorControl, {Caps(0x0C, 0x01, 3, 0, 0), Caps(0xFF00, 0x01, 0, 8, 8)});
    // The index is zero-based. 1 picks the second collection, the 0xFF00 one whose feature length
    // the line above also gives as 8. 2 is one past the two collections, so nothing comes back.
    const auto control = platform::TopLevelCollectionCaps(kVendorControl, 1);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->featureReportByteLength, 8);
    EXPECT_FALSE(platform::TopLevelCollectionCaps(kVendorControl, 2));
}

TEST(HidReportDescriptorTest, ReadsTheFinerPointsOfItems) {
    struct Case {
        const char* name;
        Bytes descriptor;
        HidCaps expected;
    } const cases[] = {
        {"largest report of several ids wins",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x85, 0x01, 0x95, 0x03, 0x81,
          0x02, 0x85, 0x02, 0x95, 0x0A, 0x81, 0x02, 0x85, 0x03, 0x95, 0x05, 0x81, 0x02, 0xC0},
         Caps(0xFF00, 0x01, 11, 0, 0)},
        {"nested collections count into the top-level one",
         {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x75, 0x08,
          0x95, 0x03, 0x81, 0x06, 0xC0, 0x75, 0x01, 0x95, 0x04, 0x81, 0x02, 0xC0},
         Caps(0x01, 0x02, 5, 0, 0)},
        {"a four-byte usage carries its own page",
         {0x05, 0x01, 0x0B, 0x01, 0x00, 0x0C, 0x00, 0xA1, 0x01, 0xC0},
         Caps(0x0C, 0x01, 0, 0, 0)},
        {"a page after the usage applies at the main item",
         {0x09, 0x06, 0x05, 0x01, 0xA1, 0x01, 0xC0},
         Caps(0x01, 0x06, 0, 0, 0)},
        {"the first usage names the collection",
         {0x05, 0x01, 0x09, 0x02, 0x09, 0x06, 0xA1, 0x01, 0xC0},
         Caps(0x01, 0x02, 0, 0, 0)},
        {"pop restores the pushed report size",
         {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x75, 0x08, 0xA4, 0x75, 0x01, 0xB4, 0x95, 0x02, 0xB1,
          0x02, 0xC0},
         Caps(0x01, 0x06, 0, 0, 3)},
        {"long items are skipped whole",
         {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xFE, 0x03, 0x10, 0xC0, 0xC0, 0xC0, 0x75, 0x08, 0x95,
          0x01, 0x81, 0x02, 0xC0},
         Caps(0x01, 0x06, 2, 0, 0)},
        {"an odd bit count rounds up to whole bytes",
         {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x75, 0x01, 0x95, 0x09, 0x91, 0x02, 0xC0},
         Caps(0x01, 0x06, 0, 3, 0)},
        {"the largest report that fits the length fields",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x96, 0xFE, 0xFF, 0x81, 0x02, 0xC0},
         Caps(0xFF00, 0x01, 0xFFFF, 0, 0)},
    };
    // Each case must parse complete into exactly one collection. 0xFFFF is the largest value the
    // uint16_t length parameters of Caps can hold, and the hostile test expects a descriptor one
    // byte longer to fail.
    for (const Case& c : cases) {
        // Names the case in any failure that ExpectCollections reports.
        SCOPED_TRACE(c.name);
        ExpectCollections(c.descriptor, {c.expected});
    }
}

// Concatenates `times` copies of `part`, then `tail`; a `times` of zero or less gives just the
// tail. For example, Repeat(closedOne, 1, {0xC0}) is the three bytes of closedOne followed by one
// more 0xC0.
Bytes Repeat(const Bytes& part, int times, Bytes tail = {}) {
    Bytes bytes;
    for (int i = 0; i < times; ++i) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

TEST(HidReportDescriptorTest, HostileDescriptorsEndInAFaultWithWhatWasClosed) {
    // `opened` leaves its collection open, so on its own it is the never-closed case; within()
    // appends a body and then the closing byte to it.
    const Bytes opened = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01};
    const Bytes closedOne = {0xA1, 0x01, 0xC0};
    auto within = [&](Bytes body) {
        Bytes bytes = opened;
        bytes.insert(bytes.end(), body.begin(), body.end());
        bytes.push_back(0xC0);
        return bytes;
    };
    // The collection count is what the parser kept at the fault. "four-byte item cut short" keeps
    // the one collection closed before it, and "too many top-level collections" keeps 255 of 256.
    // Every within() case keeps none, because its only collection is still open when the fault
    // comes. Nesting 32 deep parses while 40 does not, and 17 pushes already fail.
    struct Case {
        const char* name;
        Bytes descriptor;
        bool complete;
        std::size_t collections;
    } const cases[] = {
        {"empty", {}, true, 0},
        {"short item cut short", {0x05}, false, 0},
        {"four-byte item cut short", {0xA1, 0x01, 0xC0, 0x27, 0xFF, 0xFF}, false, 1},
        {"long item cut short", {0xFE, 0x10, 0x00, 0x01, 0x02}, false, 0},
        {"long item header cut short", {0xFE, 0x10}, false, 0},
        {"huge report count", within({0x75, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02}), false,
         0},
        {"huge report size", within({0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x95, 0x02, 0xB1, 0x02}), false,
         0},
        {"one byte too long", within({0x75, 0x08, 0x96, 0xFF, 0xFF, 0x81, 0x02}), false, 0},
        {"items adding up past the limit",
         within(Repeat({0x75, 0x08, 0x96, 0x00, 0x80, 0x91, 0x02}, 2)), false, 0},
        {"nesting beyond the limit", Repeat({0xA1, 0x00}, 40, Repeat({0xC0}, 40)), false, 0},
        {"nesting at the limit", Repeat({0xA1, 0x00}, 32, Repeat({0xC0}, 32)), true, 1},
        {"end without collection", {0xC0}, false, 0},
        {"collection never closed", opened, false, 0},
        {"stray end after a good collection", Repeat(closedOne, 1, {0xC0}), false, 1},
        {"report outside any collection", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02}, false, 0},
        {"push stack overflow", Repeat({0xA4}, 17), false, 0},
        {"pop without push", {0xB4}, false, 0},
        {"report id zero", within({0x85, 0x00}), false, 0},
        {"report id above 255", within({0x86, 0x00, 0x01}), false, 0},
        {"too many top-level collections", Repeat(closedOne, 256), false, 255},
        {"reserved items are ignored", Repeat(closedOne, 1, {0x0C, 0xF4, 0x3C, 0x00}), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = ParseReportDescriptor(c.descriptor);
        EXPECT_EQ(info.complete, c.complete);
        // The error text must be empty exactly when parsing completed, in both directions.
        EXPECT_EQ(info.error.empty(), c.complete) << info.error;
        EXPECT_EQ(info.collections.size(), c.collections);
    }
}

TEST(HidReportDescriptorTest, EveryTruncationOfARealDescriptorIsSafe) {
    for (const Bytes* descriptor : {&kBootKeyboard, &kCompositeKeyboard, &kVendorControl}) {
        // The full parse's count is the ceiling for every shorter prefix.
        const std::size_t full = ParseReportDescriptor(*descriptor).collections.size();
        for (std::size_t length = 0; length < descriptor->size(); ++length) {
            // The pointer-and-length overload reads only the first `length` bytes. Each prefix,
            // from empty up to one byte short of the whole descriptor, is tried.
            const auto info = ParseReportDescriptor(descriptor->data(), length);
            EXPECT_LE(info.collections.size(), full);
            EXPECT_EQ(info.complete, info.error.empty());
        }
    }
}

TEST(HidReportDescriptorTest, RandomBytesNeverCrash) {
    // A fixed seed makes the 2000 random inputs the same on every run, so a failure can be
    // repeated.
    std::mt19937 random(20240613);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 512);
    for (int round = 0; round < 2000; ++round) {
        Bytes bytes(length(random));
        for (auto& b : bytes) {
            b = static_cast<uint8_t>(byte(random));
        }
        const auto info = ParseReportDescriptor(bytes);
        // Random input may parse or fail, but must never give more than the 255 collections the
        // hostile table shows as the ceiling.
        EXPECT_LE(info.collections.size(), 255u);
    }
    // A null pointer with a nonzero length is expected to give no collections.
    EXPECT_TRUE(ParseReportDescriptor(nullptr, 12).collections.empty());
}

}  // namespace
