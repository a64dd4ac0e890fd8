/*
 * Gives each test its own empty temporary folder, registered as the program directory for the code
 * under test, plus helpers to write, read and count files in it. SetUp must run before any path
 * helper is used. TearDown undoes the global overrides so that one test's fault or folder cannot
 * reach the next.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/ProgramDir.h"

// A fresh folder per test that also serves as the program directory.
class TempFolderTest : public ::testing::Test {
protected:
    // Parameterised test names contain "/", which would create nested folders, so each one becomes
    // "_". The process id keeps parallel runs apart, and remove_all clears anything a crashed
    // earlier run left behind.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        dir_ = std::filesystem::temp_directory_path() /
               ("vhk-lighting-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        platform::SetProgramDirectoryForTesting(dir_.wstring());
    }
    void TearDown() override {
        platform::SetWriteFaultForTesting(std::nullopt);
        platform::SetProgramDirectoryForTesting(L"");
        std::filesystem::remove_all(dir_);
    }

    std::wstring PathOf(const char* name) const { return (dir_ / name).wstring(); }

    static void WriteText(const std::wstring& path, const std::string& text) {
        std::ofstream(std::filesystem::path(path), std::ios::binary) << text;
    }
    // Binary mode keeps the bytes exact. A file that cannot be opened gives nullopt, so a
    // comparison with any text fails rather than matching an empty string.
    static std::optional<std::string> ReadText(const std::wstring& path) {
        std::ifstream in(std::filesystem::path(path), std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Counts direct entries only, so a leftover temporary shows up as an extra file.
    std::size_t FileCount() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(dir_), {}));
    }

    std::filesystem::path dir_;
};
