#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace uiresgen {

// One key of the full-size keyboard: where it sits, in quarter key units, and which HID usage
// it sends. The keyboard picture and its coordinates file are both made from this list.
struct KeyGeometry {
    std::uint16_t page;
    std::uint16_t usage;
    int x, y, w, h;      // quarter units; a normal key is 4 x 4
    const char* legend;  // the printed legend; "upper\nlower" for two-legend keys
};

// Function row, main block, navigation block and keypad, in row order.
const std::vector<KeyGeometry>& FullSizeKeyboard();

// How the key units become pixels of the keyboard picture.
struct KeyboardScale {
    int unit = 48;     // pixels per key unit
    int marginX = 16;  // deck border left and right
    int marginY = 12;  // deck border top and bottom

    QRect CellOf(const KeyGeometry& key) const;
    QSize PictureSize() const;
};

// The name of a key as the key code table gives it (empty when the table has no such key).
QString KeyName(const KeyGeometry& key);

}  // namespace uiresgen
