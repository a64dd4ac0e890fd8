/*
 * Loads the string and colour tables from item elements into vectors kept in file order, and reads
 * HTML-style colour text. Lookups scan from the start, so with duplicate names the first one in
 * the file wins. Nameless items are traced and skipped.
 */
#include "ui/kit/ValueTables.h"

#include "platform/Trace.h"
#include "ui/kit/Text.h"

namespace kit {
namespace {

template <typename Visit>
void ForEachItem(const pugi::xml_node& root, const char* table, Visit visit) {
    for (const auto& item : root.children("item")) {
        const std::wstring name = Widen(item.attribute("name").value());
        if (name.empty()) {
            platform::Trace("kit: %s table item without a name\n", table);
            continue;
        }
        visit(name, Widen(item.attribute("value").value()));
    }
}

}  // namespace

void StringTable::Load(const pugi::xml_node& root) {
    // Load replaces the whole table rather than adding to it.
    entries_.clear();
    ForEachItem(root, "string", [this](const std::wstring& name, const std::wstring& value) {
        entries_.emplace_back(name, value);
    });
}

std::optional<std::wstring> StringTable::Find(std::wstring_view name) const {
    for (const auto& [key, value] : entries_) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::wstring StringTable::At(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return {};
    }
    return entries_[static_cast<std::size_t>(index)].second;
}

void ColorTable::Load(const pugi::xml_node& root) {
    entries_.clear();
    ForEachItem(root, "color", [this](const std::wstring& name, const std::wstring& value) {
        // A value that is not literal colour text is traced and dropped, so one entry cannot refer
        // to another by name.
        if (const auto color = ParseHtmlColor(value)) {
            entries_.emplace_back(name, *color);
        } else {
            platform::Trace("kit: colour %s has no readable value\n", pugi::as_utf8(name).c_str());
        }
    });
}

std::optional<QColor> ColorTable::Resolve(std::wstring_view value) const {
    // Literal colour text is tried before table names.
    if (const auto color = ParseHtmlColor(value)) {
        return color;
    }
    for (const auto& [name, color] : entries_) {
        if (name == value) {
            return color;
        }
    }
    return std::nullopt;
}

std::optional<QColor> ParseHtmlColor(std::wstring_view value) {
    // Only lengths 7 and 9 are accepted, so "#fff" gives nothing.
    if (value.size() != 7 && value.size() != 9) {
        return std::nullopt;
    }
    if (value[0] != L'#') {
        return std::nullopt;
    }
    bool ok = false;
    // A non-hex character makes the conversion fail, so "#12345g" gives nothing.
    const uint bits = ToQString(value.substr(1)).toUInt(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    if (value.size() == 7) {
        return QColor::fromRgb((bits >> 16) & 0xFF, (bits >> 8) & 0xFF, bits & 0xFF);
    }
    // The last byte is alpha: "#11223380" gives red 0x11, green 0x22, blue 0x33 and alpha 0x80.
    return QColor::fromRgb((bits >> 24) & 0xFF, (bits >> 16) & 0xFF, (bits >> 8) & 0xFF,
                           bits & 0xFF);
}

}  // namespace kit
