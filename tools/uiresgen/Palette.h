#pragma once

#include <QColor>

// The program's palette; uires/values/color.xml holds the same values for the layouts.
namespace uiresgen::palette {

inline QColor Window() {
    return QColor(0x15, 0x17, 0x1C);
}
inline QColor Panel() {
    return QColor(0x1E, 0x21, 0x28);
}
inline QColor Raised() {
    return QColor(0x26, 0x2A, 0x33);
}
inline QColor Hover() {
    return QColor(0x2F, 0x34, 0x3F);
}
inline QColor Border() {
    return QColor(0x34, 0x39, 0x45);
}
inline QColor Text() {
    return QColor(0xE6, 0xE8, 0xEE);
}
inline QColor Caption() {
    return QColor(0x9A, 0xA1, 0xAE);
}
inline QColor Accent() {
    return QColor(0x36, 0xC2, 0xF0);
}
inline QColor Assigned() {
    return QColor(0xF5, 0xA5, 0x24);
}
inline QColor Recording() {
    return QColor(0xE5, 0x48, 0x4D);
}
inline QColor Deck() {
    return QColor(0x1A, 0x1D, 0x23);
}

// The same colour at the given opacity (0..1).
inline QColor Faded(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

}  // namespace uiresgen::palette
