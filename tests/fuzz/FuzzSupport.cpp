/*
 * Holds the helpers every fuzz target shares: a trace silencer that installs its empty sink once
 * per process, and a temporary folder created lazily on first use. TempFolder makes the folder
 * with mkdtemp under $TMPDIR or /tmp and registers an exit handler that removes it recursively.
 * TempPath and WriteFile build paths and files inside that folder.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <pugixml.hpp>

#include "platform/Trace.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzz {
namespace {

std::string MakeFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vhk-fuzz-XXXXXX";
    // mkdtemp fills in the XXXXXX of `pattern` in place, so on success `pattern` is the created
    // folder's path.
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

void RemoveFolder() {
    // The error_code overload does not throw, so an exit handler meeting a folder that is already
    // gone stays quiet.
    std::error_code ignored;
    std::filesystem::remove_all(TempFolder(), ignored);
}

}  // namespace

void QuietTraces() {
    static const bool quiet = [] {
        platform::SetTraceSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
}

const std::string& TempFolder() {
    // Never destroyed: the exit handler that removes the folder runs after static destructors.
    static const std::string* folder = [] {
        const auto* made = new std::string(MakeFolder());
        std::atexit(RemoveFolder);
        return made;
    }();
    return *folder;
}

std::wstring TempPath(const char* name) {
    return pugi::as_wide(TempFolder() + "/" + name);
}

void WriteFile(const std::wstring& path, std::string_view bytes) {
    std::ofstream out(pugi::as_utf8(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good());
}

}  // namespace fuzz
