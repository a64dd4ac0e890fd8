/*
 * Builds the key layout of a full-size keyboard in quarter units, where normal keys are 4 quarters
 * square, and converts it to pixels. FullSizeKeyboard joins the function row, main block,
 * navigation block and keypad into one static list, built once. KeyboardScale turns a key's
 * quarters into a pixel cell and sizes the whole picture from that list. KeyName looks up each
 * key's name in KeyCodeTable by page and usage.
 */
#include "KeyboardGeometry.h"

#include <algorithm>

#include "keymap/KeyCodeTable.h"

namespace uiresgen {
namespace {

// The page value shared by every key in this layout.
constexpr std::uint16_t kKeys = 0x07;

// Quarter-unit columns of the blocks.
constexpr int kNavigation = 62;  // 15.5 units
constexpr int kKeypad = 76;      // 19 units

std::vector<KeyGeometry> FunctionRow() {
    std::vector<KeyGeometry> row = {{kKeys, 0x29, 0, 0, 4, 4, "Esc"}};
    static const char* const kF[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                     "F7", "F8", "F9", "F10", "F11", "F12"};
    for (int i = 0; i < 12; ++i) {
        // F1 starts at quarter 8, which leaves one unit after Esc. For example, F5 (i = 4, group
        // 1) lands at 8 + 16 + 2 = 26, and F12 (i = 11, group 2) lands at 56 and ends at 60.
        const int group = i / 4;  // three groups of four, half a unit apart
        // Assumes the usages of F1 to F12 are consecutive from 0x3A.
        row.push_back(
            {kKeys, static_cast<std::uint16_t>(0x3A + i), 8 + i * 4 + group * 2, 0, 4, 4, kF[i]});
    }
    row.push_back({kKeys, 0x46, kNavigation, 0, 4, 4, "PrtSc"});
    row.push_back({kKeys, 0x47, kNavigation + 4, 0, 4, 4, "ScrLk"});
    row.push_back({kKeys, 0x48, kNavigation + 8, 0, 4, 4, "Pause"});
    return row;
}

// A run of normal keys from column `x` on row `y`.
void AddRun(std::vector<KeyGeometry>& keys, int x, int y,
            std::initializer_list<std::pair<std::uint16_t, const char*>> run) {
    // Each key is one unit square and placed directly after the previous one.
    for (const auto& [usage, legend] : run) {
        keys.push_back({kKeys, usage, x, y, 4, 4, legend});
        x += 4;
    }
}

std::vector<KeyGeometry> MainBlock() {
    std::vector<KeyGeometry> k;
    // Number row.
    AddRun(k, 0, 6,
           {{0x35, "~\n`"},
            {0x1E, "!\n1"},
            {0x1F, "@\n2"},
            {0x20, "#\n3"},
            {0x21, "$\n4"},
            {0x22, "%\n5"},
            {0x23, "^\n6"},
            {0x24, "&\n7"},
            {0x25, "*\n8"},
            {0x26, "(\n9"},
            {0x27, ")\n0"},
            {0x2D, "_\n-"},
            {0x2E, "+\n="}});
    // The number row starts at row 6, half a unit below the function row. Its 13 keys fill
    // quarters 0 to 52, so Backspace runs from 52 to 60, like every row of this block.
    k.push_back({kKeys, 0x2A, 52, 6, 8, 4, "Backspace"});
    // Top letter row.
    k.push_back({kKeys, 0x2B, 0, 10, 6, 4, "Tab"});
    AddRun(k, 6, 10,
           {{0x14, "Q"},
            {0x1A, "W"},
            {0x08, "E"},
            {0x15, "R"},
            {0x17, "T"},
            {0x1C, "Y"},
            {0x18, "U"},
            {0x0C, "I"},
            {0x12, "O"},
            {0x13, "P"},
            {0x2F, "{\n["},
            {0x30, "}\n]"}});
    // Tab (6) plus 12 keys reaches 54, and this 6-quarter key ends the row at 60.
    k.push_back({kKeys, 0x31, 54, 10, 6, 4, "|\n\\"});
    // Home row.
    k.push_back({kKeys, 0x39, 0, 14, 7, 4, "Caps Lock"});
    AddRun(k, 7, 14,
           {{0x04, "A"},
            {0x16, "S"},
            {0x07, "D"},
            {0x09, "F"},
            {0x0A, "G"},
            {0x0B, "H"},
            {0x0D, "J"},
            {0x0E, "K"},
            {0x0F, "L"},
            {0x33, ":\n;"},
            {0x34, "\"\n'"}});
    // Caps Lock (7) plus 11 keys reaches 51, and Enter's 9 quarters end the row at 60.
    k.push_back({kKeys, 0x28, 51, 14, 9, 4, "Enter"});
    // Bottom letter row.
    k.push_back({kKeys, 0xE1, 0, 18, 9, 4, "Shift"});
    AddRun(k, 9, 18,
           {{0x1D, "Z"},
            {0x1B, "X"},
            {0x06, "C"},
            {0x19, "V"},
            {0x05, "B"},
            {0x11, "N"},
            {0x10, "M"},
            {0x36, "<\n,"},
            {0x37, ">\n."},
            {0x38, "?\n/"}});
    // Shift (9) plus 10 keys reaches 49, and this 11-quarter Shift ends the row at 60.
    k.push_back({kKeys, 0xE5, 49, 18, 11, 4, "Shift"});
    // Space row: seven modifiers of 1.25 units around a 6.25-unit space bar.
    const std::pair<std::uint16_t, const char*> modifiers[] = {
        {0xE0, "Ctrl"}, {0xE3, "Super"}, {0xE2, "Alt"},  {0x2C, ""},
        {0xE6, "Alt"},  {0xE7, "Super"}, {0x65, "Menu"}, {0xE4, "Ctrl"}};
    int x = 0;
    for (const auto& [usage, legend] : modifiers) {
        // Only the space usage gets 25 quarters. Seven keys of 5 plus 25 also give 60, flush with
        // the rows above.
        const int width = usage == 0x2C ? 25 : 5;
        k.push_back({kKeys, usage, x, 22, width, 4, legend});
        x += width;
    }
    return k;
}

std::vector<KeyGeometry> NavigationBlock() {
    const int n = kNavigation;
    // Row 14 is left empty, and the arrows sit on rows 18 and 22, level with the two bottom rows
    // of the main block.
    return {{kKeys, 0x49, n, 6, 4, 4, "Ins"},      {kKeys, 0x4A, n + 4, 6, 4, 4, "Home"},
            {kKeys, 0x4B, n + 8, 6, 4, 4, "PgUp"}, {kKeys, 0x4C, n, 10, 4, 4, "Del"},
            {kKeys, 0x4D, n + 4, 10, 4, 4, "End"}, {kKeys, 0x4E, n + 8, 10, 4, 4, "PgDn"},
            {kKeys, 0x52, n + 4, 18, 4, 4, "↑"},   {kKeys, 0x50, n, 22, 4, 4, "←"},
            {kKeys, 0x51, n + 4, 22, 4, 4, "↓"},   {kKeys, 0x4F, n + 8, 22, 4, 4, "→"}};
}

std::vector<KeyGeometry> Keypad() {
    const int p = kKeypad;
    // The "+" and "Enter" keys are 8 quarters tall and span two rows, so rows 14 and 22 have no
    // key of their own at p + 12. The "0" key is two units wide.
    return {{kKeys, 0x53, p, 6, 4, 4, "Num"},         {kKeys, 0x54, p + 4, 6, 4, 4, "/"},
            {kKeys, 0x55, p + 8, 6, 4, 4, "*"},       {kKeys, 0x56, p + 12, 6, 4, 4, "-"},
            {kKeys, 0x5F, p, 10, 4, 4, "7"},          {kKeys, 0x60, p + 4, 10, 4, 4, "8"},
            {kKeys, 0x61, p + 8, 10, 4, 4, "9"},      {kKeys, 0x57, p + 12, 10, 4, 8, "+"},
            {kKeys, 0x5C, p, 14, 4, 4, "4"},          {kKeys, 0x5D, p + 4, 14, 4, 4, "5"},
            {kKeys, 0x5E, p + 8, 14, 4, 4, "6"},      {kKeys, 0x59, p, 18, 4, 4, "1"},
            {kKeys, 0x5A, p + 4, 18, 4, 4, "2"},      {kKeys, 0x5B, p + 8, 18, 4, 4, "3"},
            {kKeys, 0x58, p + 12, 18, 4, 8, "Enter"}, {kKeys, 0x62, p, 22, 8, 4, "0"},
            {kKeys, 0x63, p + 8, 22, 4, 4, "."}};
}

}  // namespace

const std::vector<KeyGeometry>& FullSizeKeyboard() {
    // Built once, on the first call. The returned reference stays valid for the rest of the
    // program.
    static const std::vector<KeyGeometry> keys = [] {
        std::vector<KeyGeometry> all = FunctionRow();
        for (const auto& block : {MainBlock(), NavigationBlock(), Keypad()}) {
            all.insert(all.end(), block.begin(), block.end());
        }
        return all;
    }();
    return keys;
}

QRect KeyboardScale::CellOf(const KeyGeometry& key) const {
    // Converts each edge separately with integer division and takes the width as a difference of
    // edges, so neighbouring keys share an edge with no gap. With unit 50, a key at x = 5 and w =
    // 25 runs from 62 to 375, giving a width of 313 rather than 312.
    const auto px = [this](int quarters) { return quarters * unit / 4; };
    return QRect(marginX + px(key.x), marginY + px(key.y), px(key.x + key.w) - px(key.x),
                 px(key.y + key.h) - px(key.y));
}

QSize KeyboardScale::PictureSize() const {
    int right = 0;
    int bottom = 0;
    // The extent is the far edge over all keys: 92 quarters across (keypad at 76 plus 16) and 26
    // down. With unit 40 that is 920 x 260 plus twice each margin.
    for (const KeyGeometry& key : FullSizeKeyboard()) {
        right = std::max(right, key.x + key.w);
        bottom = std::max(bottom, key.y + key.h);
    }
    return QSize(2 * marginX + right * unit / 4, 2 * marginY + bottom * unit / 4);
}

QString KeyName(const KeyGeometry& key) {
    const std::wstring_view name = KeyCodeTable::Find(key.page, key.usage).name;
    // Passes the explicit length, so name does not need to be null-terminated.
    return QString::fromWCharArray(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace uiresgen
