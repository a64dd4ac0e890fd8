#include "profiles/ProfileFiles.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "platform/AtomicFile.h"

namespace {

// The whole file; std::nullopt when it does not exist; `failure` set when it cannot be read.
std::optional<std::string> ReadWhole(const std::filesystem::path& path, std::string& failure) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        if (errno != ENOENT) {
            failure = "cannot read " + path.string() + ": " + std::strerror(errno);
        }
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad()) {
        failure = "cannot read " + path.string();
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

bool MirrorDataFile(const std::filesystem::path& from, const std::filesystem::path& to,
                    const char* name, std::string& failure) {
    failure.clear();
    const std::optional<std::string> bytes = ReadWhole(from / name, failure);
    if (!failure.empty()) {
        return false;
    }
    if (bytes) {
        // Most switches find the active profile's folder already holding its files: not
        // writing them again saves a switch half its waits for the disk.
        std::string unreadable;
        if (ReadWhole(to / name, unreadable) == bytes) {
            return true;
        }
        if (!platform::WriteFileAtomically((to / name).string(), *bytes)) {
            failure = "cannot write " + (to / name).string();
            return false;
        }
        return true;
    }
    std::error_code error;
    std::filesystem::remove(to / name, error);
    if (error) {
        failure = "cannot remove " + (to / name).string() + ": " + error.message();
        return false;
    }
    return true;
}

std::filesystem::path PathFromWide(const std::wstring& text) {
    return std::filesystem::path(pugi::as_utf8(text));
}
