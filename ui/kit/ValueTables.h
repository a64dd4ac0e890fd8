#pragma once

#include <pugixml.hpp>

#include <QColor>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

// The named string table ("values:string"), in file order:
//   <string><item name="instance" value="..."/></string>
class StringTable {
public:
    void Load(const pugi::xml_node& root);
    // The value of the entry called `name`, nothing when there is none.
    std::optional<std::wstring> Find(std::wstring_view name) const;
    // The value of entry number `index`, empty when out of range.
    std::wstring At(int index) const;
    std::size_t Count() const { return entries_.size(); }

private:
    std::vector<std::pair<std::wstring, std::wstring>> entries_;
};

// The named colour table ("values:color"): <color><item name="text" value="#202020"/></color>.
class ColorTable {
public:
    void Load(const pugi::xml_node& root);
    // "#rrggbb", "#rrggbbaa" or the name of a table entry; nothing otherwise.
    std::optional<QColor> Resolve(std::wstring_view value) const;

private:
    std::vector<std::pair<std::wstring, QColor>> entries_;
};

// Reads "#rrggbb" or "#rrggbbaa"; nothing for other texts.
std::optional<QColor> ParseHtmlColor(std::wstring_view value);

}  // namespace kit
