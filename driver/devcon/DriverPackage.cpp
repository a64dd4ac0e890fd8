#include "driver/devcon/DriverPackage.h"

#include <fstream>
#include <sstream>

namespace devcon {
namespace {

std::string Trimmed(const std::string& line) {
    const std::string text = line.substr(0, line.find(';'));
    const auto begin = text.find_first_not_of(" \t\r");
    const auto end = text.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

bool PlainName(const std::string& name) {
    return !name.empty() && name[0] != '.' && name.find_first_of("/\\ \t") == std::string::npos;
}

}  // namespace

std::optional<DriverPackage> ParseDriverPackage(const std::string& text,
                                                const std::string& folder) {
    DriverPackage package{folder, {}};
    std::istringstream lines(text);
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        const std::string item = Trimmed(line);
        if (item.empty()) {
            continue;
        }
        if (item.front() == '[' && item.back() == ']') {
            section = item.substr(1, item.size() - 2);
        } else if (section == "Daemons") {
            if (!PlainName(item)) {
                return std::nullopt;
            }
            package.daemons.push_back(item);
        }
    }
    if (package.daemons.empty()) {
        return std::nullopt;
    }
    return package;
}

std::optional<DriverPackage> ReadDriverPackage(const std::string& path) {
    std::ifstream stream(path);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    const auto slash = path.find_last_of('/');
    return ParseDriverPackage(text.str(), slash == std::string::npos ? "." : path.substr(0, slash));
}

}  // namespace devcon
