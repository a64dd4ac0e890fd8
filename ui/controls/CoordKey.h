#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

// One key of the keyboard picture.
struct CoordKey {
    struct Rect {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        // Right and bottom edges are outside.
        bool Contains(int x, int y) const {
            return left <= x && x < right && top <= y && y < bottom;
        }
        bool operator==(const Rect&) const = default;
    };

    int id = -1;
    int page = -1;
    std::wstring name;
    Rect rect;
    // Red in the lowest byte, then green, blue and alpha.
    std::uint32_t color = 0;
    std::wstring label;
    std::uint32_t checked = 0;
    bool hovered = false;
    bool pressed = false;
};

// The keys of a coordinates document, in document order: one per child element of the
// top-level "positions" element, with the attributes "id", "va", "name", "color" and "rect"
// ("x,y,width,height"). Missing attributes give their defaults; a document without
// "positions" gives no keys (traced).
std::vector<CoordKey> ParseCoordKeys(const pugi::xml_document& document,
                                     std::uint32_t defaultColor);
// Same from a file; a file that does not load gives no keys (traced).
std::vector<CoordKey> LoadCoordKeys(const std::wstring& path, std::uint32_t defaultColor);
