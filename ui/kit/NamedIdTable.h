#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

// The table of named control ids that layouts use: a control named in it gets its id.
class NamedIdTable {
public:
    using Entry = std::pair<std::wstring, int>;

    void Set(std::vector<Entry> entries);

    // 0 when the name is not in the table.
    int IdOf(std::wstring_view name) const;
    // Empty when the id is not in the table.
    std::wstring NameOf(int id) const;
    std::size_t Count() const { return entries_.size(); }

private:
    std::vector<Entry> entries_;  // sorted by name
};

}  // namespace kit
