// The keyboard picture's coordinates file: one key per element, numbers read as atoi reads
// them (clamped to 32 bits), and a rectangle written back reads the same.
#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "tests/fuzz/FuzzSupport.h"
#include "ui/controls/CoordKey.h"

namespace {

// Passed to ParseCoordKeys as the colour for keys without a color attribute, then expected on
// exactly those keys.
constexpr std::uint32_t kDefaultColor = 0x12345678;

// Reads like atoi but saturates: "99999999999" becomes INT_MAX, and text without a leading number
// gives 0.
int Atoi32(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

bool Clamped(int edge) {
    return edge == std::numeric_limits<int>::min() || edge == std::numeric_limits<int>::max();
}

bool FitsInt(int64_t value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

void CheckKey(const CoordKey& key, const pugi::xml_node& element) {
    const pugi::xml_attribute id = element.attribute("id");
    // A missing id must come out as -1, and a present one as its clamped number.
    FUZZ_CHECK(key.id == (id ? Atoi32(id.value()) : -1));
    if (!element.attribute("color")) {
        FUZZ_CHECK(key.color == kDefaultColor);
    }
    const CoordKey::Rect& rect = key.rect;
    // Computed in 64 bits because right minus left can overflow int.
    const int64_t width = int64_t{rect.right} - rect.left;
    const int64_t height = int64_t{rect.bottom} - rect.top;
    // Only rectangles whose right and bottom edges are off the clamp bounds, and whose sizes fit
    // in int, are written back and read again.
    if (Clamped(rect.right) || Clamped(rect.bottom) || !FitsInt(width) || !FitsInt(height)) {
        return;
    }
    // Written as left,top,width,height; for example, left 10 and right 30 give width 20.
    const std::string text = std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                             std::to_string(width) + "," + std::to_string(height);
    pugi::xml_document again;
    again.append_child("positions")
        .append_child("key")
        .append_attribute("rect")
        .set_value(text.c_str());
    const std::vector<CoordKey> reread = ParseCoordKeys(again, kDefaultColor);
    // The single rewritten key must read back to exactly the same rectangle.
    FUZZ_CHECK(reread.size() == 1 && reread[0].rect == rect);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietTraces();
    pugi::xml_document document;
    // The parse result is ignored; the document, however it loaded, is both parsed into keys and
    // walked below.
    document.load_buffer(data, size);
    const std::vector<CoordKey> keys = ParseCoordKeys(document, kDefaultColor);
    std::size_t index = 0;
    for (const pugi::xml_node& element : document.child("positions").children()) {
        if (element.type() == pugi::node_element) {
            // Keys must come out one per element child of positions, in order, with none left
            // over.
            FUZZ_CHECK(index < keys.size());
            CheckKey(keys[index++], element);
        }
    }
    FUZZ_CHECK(index == keys.size());
    return 0;
}
