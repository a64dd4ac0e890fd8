#include "app/CommandLine.h"

#include <pugixml.hpp>

std::wstring JoinCommandLine(int argc, const char* const* argv) {
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += L' ';
        }
        line += pugi::as_wide(argv[i]);
    }
    return line;
}

bool StartsHidden(const std::wstring& commandLine) {
    return commandLine == L"-hid";
}
