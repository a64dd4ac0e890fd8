#pragma once

#include <optional>
#include <string>
#include <vector>

namespace devcon {

// A package file (vhidflt.inf, vhidev.inf): INI-style text whose [Daemons] section lists the
// daemons to start, one plain file name a line, in order; they lie in the package's folder.
// ';' starts a comment. Names with a path separator or that begin with a dot are refused, so a
// package cannot start anything outside its folder.
struct DriverPackage {
    std::string folder;
    std::vector<std::string> daemons;
};

std::optional<DriverPackage> ParseDriverPackage(const std::string& text, const std::string& folder);
std::optional<DriverPackage> ReadDriverPackage(const std::string& path);

// The daemons devcon.exe knows how to stop, latest started first.
inline const std::vector<std::string> kKnownDaemons = {"vhidflt", "vhidev"};

}  // namespace devcon
