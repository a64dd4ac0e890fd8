/*
 * Parses a HID report descriptor into the capabilities of its top-level collections. ReadItem
 * decodes each short item and skips long ones, and Parser::Run routes each item to its main,
 * global or local handler. globals_ and its push stack track report size, count, id and usage
 * page, and the first local usage waits for the next main item. Each Input, Output or Feature item
 * adds its bits to a total per report id and kind. Closing a top-level collection turns the
 * longest total of each kind into a byte length and appends the HidCaps. An error stops parsing
 * and marks the result incomplete, keeping the collections already closed.
 */
#include "platform/HidReportDescriptor.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace platform {
namespace {

// These caps bound depth_ and pushed_, so a malformed descriptor cannot grow them without limit.
constexpr std::size_t kMaxNesting = 32;
constexpr std::size_t kMaxPushDepth = 16;
// Collection numbers travel as two hexadecimal digits in interface paths.
constexpr std::size_t kMaxTopLevelCollections = 0xFF;
// A report length, report id byte included, must fit the 16-bit length fields.
constexpr uint64_t kMaxReportBits = (0xFFFFull - 1) * 8;

enum ItemType : uint8_t { kMain = 0, kGlobal = 1, kLocal = 2 };
enum MainTag : uint8_t {
    kInput = 0x8,
    kOutput = 0x9,
    kCollection = 0xA,
    kFeature = 0xB,
    kEndCollection = 0xC
};
enum GlobalTag : uint8_t {
    kUsagePage = 0x0,
    kReportSize = 0x7,
    kReportId = 0x8,
    kReportCount = 0x9,
    kPush = 0xA,
    kPop = 0xB
};
constexpr uint8_t kLocalUsage = 0x0;
constexpr uint8_t kLongItemPrefix = 0xFE;

enum ReportKind : std::size_t { kInputReport, kOutputReport, kFeatureReport, kReportKinds };

// Long items are given type 3, which Apply ignores.
struct Item {
    uint8_t type = 0;
    uint8_t tag = 0;
    uint32_t data = 0;
    std::size_t dataSize = 0;
};

struct Globals {
    uint32_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

class Parser {
public:
    ReportDescriptorInfo Run(const uint8_t* data, std::size_t length);

private:
    // Each step answers an error text, or nullptr to go on.
    const char* Apply(const Item& item);
    const char* ApplyMain(const Item& item);
    const char* ApplyGlobal(const Item& item);
    void ApplyLocal(const Item& item);
    const char* OpenCollection();
    const char* CloseCollection();
    const char* AddReportBits(ReportKind kind);

    ReportDescriptorInfo result_;
    Globals globals_;
    std::vector<Globals> pushed_;
    // With a 4-byte usage, the page sits in the upper 16 bits; see usageHasPage_.
    std::optional<uint32_t> usage_;  // first usage of the pending main item
    bool usageHasPage_ = false;
    std::size_t depth_ = 0;
    HidCaps collection_;
    // Cleared at each new top-level collection, so bits never carry over from one collection to
    // the next.
    std::map<std::pair<uint8_t, std::size_t>, uint64_t> reportBits_;  // (id, kind) -> bits
};

// Bytes are assembled from the last one down: 01 02 gives 0x0201, and size 0 gives 0.
uint32_t LittleEndian(const uint8_t* data, std::size_t size) {
    uint32_t value = 0;
    for (std::size_t i = size; i > 0; --i) {
        value = (value << 8) | data[i - 1];
    }
    return value;
}

// Reads the item at `offset`; the item's total size, or 0 when it runs past the end.
std::size_t ReadItem(const uint8_t* data, std::size_t length, std::size_t offset, Item& item) {
    // Run calls this only with offset < length, so left is at least 1.
    const std::size_t left = length - offset;
    const uint8_t prefix = data[offset];
    if (prefix == kLongItemPrefix) {
        // Long items carry vendor data no top-level collection depends on: skip them whole.
        if (left < 3 || left - 3 < data[offset + 1]) {
            return 0;
        }
        item = Item{3, 0xF, 0, 0};
        return 3 + data[offset + 1];
    }
    const std::size_t sizeCode = prefix & 0x3;
    // Size code 3 means four bytes. Example: prefix 0x95 gives size 1, type 1 (global) and tag 9
    // (Report Count).
    item.dataSize = sizeCode == 3 ? 4 : sizeCode;
    if (left - 1 < item.dataSize) {
        return 0;
    }
    item.type = (prefix >> 2) & 0x3;
    item.tag = prefix >> 4;
    item.data = LittleEndian(data + offset + 1, item.dataSize);
    return 1 + item.dataSize;
}

ReportDescriptorInfo Parser::Run(const uint8_t* data, std::size_t length) {
    const char* error = nullptr;
    for (std::size_t offset = 0; offset < length && !error;) {
        Item item;
        const std::size_t size = ReadItem(data, length, offset, item);
        // A zero size is an error, and the loop stops before the unchanged offset could repeat.
        error = size == 0 ? "item cut short" : Apply(item);
        offset += size;
    }
    if (!error && depth_ != 0) {
        error = "collection not closed";
    }
    if (error) {
        result_.complete = false;
        result_.error = error;
    }
    return std::move(result_);
}

const char* Parser::Apply(const Item& item) {
    switch (item.type) {
        case kMain:
            return ApplyMain(item);
        case kGlobal:
            return ApplyGlobal(item);
        case kLocal:
            ApplyLocal(item);
            return nullptr;
        // Type 3 covers long items and the reserved type; both are skipped.
        default:
            return nullptr;
    }
}

const char* Parser::ApplyMain(const Item& item) {
    const char* error = nullptr;
    switch (item.tag) {
        case kCollection:
            error = OpenCollection();
            break;
        case kEndCollection:
            error = CloseCollection();
            break;
        case kInput:
            error = AddReportBits(kInputReport);
            break;
        case kOutput:
            error = AddReportBits(kOutputReport);
            break;
        case kFeature:
            error = AddReportBits(kFeatureReport);
            break;
        default:
            break;
    }
    // Local items describe only the main item that follows them.
    usage_.reset();
    usageHasPage_ = false;
    return error;
}

const char* Parser::ApplyGlobal(const Item& item) {
    switch (item.tag) {
        case kUsagePage:
            globals_.usagePage = item.data;
            return nullptr;
        case kReportSize:
            globals_.reportSize = item.data;
            return nullptr;
        case kReportCount:
            globals_.reportCount = item.data;
            return nullptr;
        case kReportId:
            // Report id 0 is reserved, and ids above 0xFF do not fit the byte.
            if (item.data == 0 || item.data > 0xFF) {
                return "report id out of range";
            }
            globals_.reportId = static_cast<uint8_t>(item.data);
            return nullptr;
        case kPush:
            if (pushed_.size() == kMaxPushDepth) {
                return "push stack too deep";
            }
            pushed_.push_back(globals_);
            return nullptr;
        case kPop:
            if (pushed_.empty()) {
                return "pop without push";
            }
            globals_ = pushed_.back();
            pushed_.pop_back();
            return nullptr;
        default:
            return nullptr;
    }
}

void Parser::ApplyLocal(const Item& item) {
    // Only the first usage before a main item is kept; later ones are ignored.
    if (item.tag == kLocalUsage && !usage_) {
        usage_ = item.data;
        usageHasPage_ = item.dataSize == 4;
    }
}

const char* Parser::OpenCollection() {
    if (depth_ == kMaxNesting) {
        return "collections nested too deeply";
    }
    // Only top-level collections record caps; nested ones just deepen.
    if (depth_ == 0) {
        if (result_.collections.size() == kMaxTopLevelCollections) {
            return "too many top-level collections";
        }
        // A usage without its own page takes the page current at the main item.
        const uint32_t usage = usage_.value_or(0);
        collection_ = HidCaps{};
        collection_.usage = static_cast<uint16_t>(usage);
        collection_.usagePage =
            static_cast<uint16_t>(usageHasPage_ ? usage >> 16 : globals_.usagePage);
        reportBits_.clear();
    }
    ++depth_;
    return nullptr;
}

const char* Parser::CloseCollection() {
    if (depth_ == 0) {
        return "end of a collection that was never opened";
    }
    // Closing a nested collection only lowers the depth.
    if (--depth_ > 0) {
        return nullptr;
    }
    std::array<uint64_t, kReportKinds> longest{};
    // The longest report over all report ids is taken per kind. Example: input id 1 with 64 bits
    // and id 2 with 24 bits gives 64 bits, which becomes 9 bytes.
    for (const auto& [key, bits] : reportBits_) {
        longest[key.second] = std::max(longest[key.second], bits);
    }
    // Bytes of the longest report plus the report id byte, which Windows counts even when
    // the device uses no report ids; no report of a kind counts as 0.
    const auto length = [](uint64_t bits) {
        // Rounds up to whole bytes and adds the id byte: 12 bits gives 2 + 1 = 3.
        return static_cast<uint16_t>(bits == 0 ? 0 : (bits + 7) / 8 + 1);
    };
    collection_.inputReportByteLength = length(longest[kInputReport]);
    collection_.outputReportByteLength = length(longest[kOutputReport]);
    collection_.featureReportByteLength = length(longest[kFeatureReport]);
    result_.collections.push_back(collection_);
    return nullptr;
}

const char* Parser::AddReportBits(ReportKind kind) {
    if (depth_ == 0) {
        return "report item outside a collection";
    }
    // Both factors are below 2^32, so the product cannot overflow 64 bits.
    const uint64_t itemBits = uint64_t{globals_.reportSize} * globals_.reportCount;
    // operator[] starts a new (id, kind) total at 0.
    uint64_t& bits = reportBits_[{globals_.reportId, kind}];
    // The check is written as a subtraction so the total cannot overflow. bits never exceeds
    // kMaxReportBits, so the subtraction cannot wrap.
    if (itemBits > kMaxReportBits - bits) {
        return "report too long";
    }
    bits += itemBits;
    return nullptr;
}

}  // namespace

ReportDescriptorInfo ParseReportDescriptor(const uint8_t* data, std::size_t length) {
    if (data == nullptr) {
        // A null pointer is parsed as an empty descriptor.
        length = 0;
    }
    return Parser().Run(data, length);
}

std::optional<HidCaps> TopLevelCollectionCaps(const std::vector<uint8_t>& descriptor,
                                              std::size_t index) {
    // The descriptor is parsed again on each call. The index counts top-level collections in the
    // order they closed, so an error that cuts parsing short leaves later indexes without an
    // answer.
    const ReportDescriptorInfo info = ParseReportDescriptor(descriptor);
    if (index >= info.collections.size()) {
        return std::nullopt;
    }
    return info.collections[index];
}

}  // namespace platform
