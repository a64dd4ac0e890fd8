#pragma once

#include <string>
#include <utility>
#include <vector>

namespace uires {

// The program's table of named control ids, sorted by name: the layouts of the resource folder
// use exactly these names, and the code finds some controls by name and some by id.
using NamedId = std::pair<std::wstring, int>;
const std::vector<NamedId>& NamedIds();

}  // namespace uires
