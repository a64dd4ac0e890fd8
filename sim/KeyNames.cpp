/*
 * Maps key codes (page << 16 | usage) to readable names and back, for the simulator's log lines
 * and typed key arguments. A table built on first use holds the simulator's own names. ParseKey
 * tries that table first, then the names of the program's key code table, then a plain number.
 * KeyName consults only the simulator's table and falls back to hex. Name matching ignores ASCII
 * case.
 */
#include "sim/KeyNames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "keymap/KeyCodeTable.h"
#include "platform/NumberText.h"

namespace sim {
namespace {

struct NamedKey {
    uint32_t code;
    std::string name;
};

// Appends `count` consecutive usages named prefix plus a running number: (0x3A, "F", 1, 12) gives
// F1 at usage 0x3A through F12 at 0x45.
void AddRun(std::vector<NamedKey>& table, uint32_t firstUsage, const std::string& prefix,
            int firstNumber, int count) {
    for (int i = 0; i < count; ++i) {
        table.push_back({KeyCode(kKeyboardPage, firstUsage + static_cast<uint32_t>(i)),
                         prefix + std::to_string(firstNumber + i)});
    }
}

std::vector<NamedKey> BuildTable() {
    std::vector<NamedKey> table;
    // Letters A..Z occupy keyboard usages 0x04..0x1D.
    for (uint32_t i = 0; i < 26; ++i) {
        table.push_back({KeyCode(kKeyboardPage, 0x04 + i), std::string(1, char('A' + i))});
    }
    // Digits 1..9 sit at 0x1E..0x26, and 0 follows them at 0x27 rather than leading the run.
    AddRun(table, 0x1E, "", 1, 9);
    table.push_back({KeyCode(kKeyboardPage, 0x27), "0"});
    AddRun(table, 0x3A, "F", 1, 12);
    AddRun(table, 0x68, "F", 13, 12);
    // Keypad 1..9 sit at 0x59..0x61; Keypad 0 comes after them at 0x62 and is listed below.
    AddRun(table, 0x59, "Keypad ", 1, 9);
    const std::pair<uint32_t, const char*> keyboard[] = {
        {0x28, "Enter"},
        {0x29, "Escape"},
        {0x2A, "Backspace"},
        {0x2B, "Tab"},
        {0x2C, "Space"},
        {0x2D, "-"},
        {0x2E, "="},
        {0x2F, "["},
        {0x30, "]"},
        {0x31, "\\"},
        {0x32, "Non-US #"},
        {0x33, ";"},
        {0x34, "'"},
        {0x35, "`"},
        {0x36, ","},
        {0x37, "."},
        {0x38, "/"},
        {0x39, "Caps Lock"},
        {0x46, "Print Screen"},
        {0x47, "Scroll Lock"},
        {0x48, "Pause"},
        {0x49, "Insert"},
        {0x4A, "Home"},
        {0x4B, "Page Up"},
        {0x4C, "Delete"},
        {0x4D, "End"},
        {0x4E, "Page Down"},
        {0x4F, "Right Arrow"},
        {0x50, "Left Arrow"},
        {0x51, "Down Arrow"},
        {0x52, "Up Arrow"},
        {0x53, "Num Lock"},
        {0x54, "Keypad /"},
        {0x55, "Keypad *"},
        {0x56, "Keypad -"},
        {0x57, "Keypad +"},
        {0x58, "Keypad Enter"},
        {0x62, "Keypad 0"},
        {0x63, "Keypad ."},
        {0x64, "Non-US \\"},
        {0x65, "Application"},
        {0xE0, "Left Ctrl"},
        {0xE1, "Left Shift"},
        {0xE2, "Left Alt"},
        {0xE3, "Left GUI"},
        {0xE4, "Right Ctrl"},
        {0xE5, "Right Shift"},
        {0xE6, "Right Alt"},
        {0xE7, "Right GUI"},
    };
    for (const auto& [usage, name] : keyboard) {
        table.push_back({KeyCode(kKeyboardPage, usage), name});
    }
    const std::pair<uint32_t, const char*> others[] = {
        {KeyCode(kConsumerPage, 0xE9), "Volume Up"},
        {KeyCode(kConsumerPage, 0xEA), "Volume Down"},
        {KeyCode(kConsumerPage, 0xE2), "Mute"},
        {KeyCode(kConsumerPage, 0xCD), "Play/Pause"},
        {KeyCode(kConsumerPage, 0xB5), "Next Track"},
        {KeyCode(kConsumerPage, 0xB6), "Previous Track"},
        {KeyCode(kConsumerPage, 0xB7), "Stop"},
        {KeyCode(kGenericDesktopPage, 0x81), "System Power Down"},
        {KeyCode(kGenericDesktopPage, 0x82), "System Sleep"},
        {KeyCode(kGenericDesktopPage, 0x83), "System Wake Up"},
    };
    for (const auto& [code, name] : others) {
        table.push_back({code, name});
    }
    return table;
}

const std::vector<NamedKey>& Table() {
    // Built once, on first use; a function-local static is initialized once even if the first
    // calls are concurrent.
    static const std::vector<NamedKey> table = BuildTable();
    return table;
}

template <typename Char>
bool SameName(std::basic_string_view<Char> a, std::string_view b) {
    // The four-iterator std::equal also requires equal lengths. A character of `a` outside ASCII
    // never matches, so a wide character such as 0x141 cannot equal 'A' through the cast to
    // unsigned char.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](Char x, char y) {
        return x >= 0 && x < 0x80 &&
               std::tolower(static_cast<unsigned char>(x)) ==
                   std::tolower(static_cast<unsigned char>(y));
    });
}

// The names the program shows ("Left Control", "Return", "System Power"), so that a key can
// be typed as the key function dialog names it.
std::optional<uint32_t> ProgramKeyCode(std::string_view text) {
    for (const KeyCodeRow& row : KeyCodeTable::Rows()) {
        // Rows with an empty name are skipped, since an empty name would equal an empty input.
        if (!row.name.empty() && SameName(row.name, text)) {
            return MakeKeyCode(row.page, row.usage);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<uint32_t> ParseKey(std::string_view text) {
    // Order decides conflicts: the simulator's names win over the program's table, and both win
    // over reading the text as a number.
    for (const NamedKey& key : Table()) {
        if (SameName(std::string_view(key.name), text)) {
            return key.code;
        }
    }
    if (const auto code = ProgramKeyCode(text)) {
        return code;
    }
    std::optional<uint32_t> code = platform::ParseExactUnsigned(text, 0);
    // Rejects a zero usage such as 0x70000 and any page above 0xFF such as 0x1000004, because the
    // filter's page field is 8 bits.
    if (!code || (*code & 0xFFFF) == 0 || (*code >> 16) > 0xFF) {
        return std::nullopt;
    }
    // A number with no page is a keyboard usage: 0x04 becomes 0x70004, which is "A".
    return (*code >> 16) == 0 ? KeyCode(kKeyboardPage, *code) : *code;
}

std::string KeyName(uint32_t code) {
    // Only the simulator's table is searched, so a code named only in the program's table prints
    // in hex.
    for (const NamedKey& key : Table()) {
        if (key.code == code) {
            return key.name;
        }
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", code);
    return hex;
}

}  // namespace sim
