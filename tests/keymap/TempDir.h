#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

// A fresh folder per test for the data files, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "keymap-" + std::to_string(::getpid()) + "-" + info->test_suite_name() +
                           "-" + info->name();
        // Parameterised tests carry a '/' in their names.
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::wstring PathOf(const std::string& name) const { return (dir_ / name).wstring(); }

    static std::string ReadAll(const std::wstring& path) {
        std::ifstream in{std::filesystem::path(path), std::ios::binary};
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteAll(const std::wstring& path, const std::string& bytes) {
        // A fresh file rather than a truncated one: the file system flushes a truncated file
        // on close, which makes tests that rewrite often wait on the disk.
        std::filesystem::remove(path);
        std::ofstream{std::filesystem::path(path), std::ios::binary} << bytes;
    }
    static bool Exists(const std::wstring& path) { return std::filesystem::exists(path); }

    std::filesystem::path dir_;
};
