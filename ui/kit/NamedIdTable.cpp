/*
 * Maps layout control names to ids in a vector sorted by name: ids are found by binary search,
 * names by a linear scan.
 */
#include "ui/kit/NamedIdTable.h"

#include <algorithm>

namespace kit {

void NamedIdTable::Set(std::vector<Entry> entries) {
    // Pairs sort by name, then by id, which lower_bound needs; with a name listed twice, IdOf
    // gives the smaller id.
    std::sort(entries.begin(), entries.end());
    entries_ = std::move(entries);
}

int NamedIdTable::IdOf(std::wstring_view name) const {
    const auto found = std::lower_bound(
        entries_.begin(), entries_.end(), name,
        [](const Entry& entry, std::wstring_view key) { return entry.first < key; });
    return found != entries_.end() && found->first == name ? found->second : 0;
}

std::wstring NamedIdTable::NameOf(int id) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [id](const Entry& entry) { return entry.second == id; });
    return found == entries_.end() ? std::wstring() : found->first;
}

}  // namespace kit
