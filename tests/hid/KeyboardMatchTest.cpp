/*
 * Checks how a HID device path is judged against a configured vendor id, product id, interface and
 * subdevice. Each parameterized case builds its own AppConfig and calls MatchesKeyboardIdentity
 * directly. The last test instead loads a written XML file into the process-wide
 * AppConfig::instance() and goes through MatchesConfiguredKeyboard, so that shared configuration
 * stays loaded for any later test in the same process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/AppConfig.h"
#include "hid/HidDiscovery.h"

namespace {

struct MatchCase {
    const wchar_t* path;
    int32_t vid;
    int32_t pid;
    bool matches;
};

class KeyboardMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(KeyboardMatchTest, JudgesThePathAgainstTheConfiguredIdentity) {
    AppConfig config;
    config.vid = GetParam().vid;
    config.pid = GetParam().pid;
    config.interface = 1;
    config.subdevice = 2;
    // Interface 1 and subdevice 2 pair with the mi_01 and col02 parts of a path. A path with mi_00
    // or col03 fails, while a path that leaves either part out still matches.
    EXPECT_EQ(MatchesKeyboardIdentity(GetParam().path, config), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, KeyboardMatchTest,
    ::testing::Values(
        MatchCase{L"\\\\?\\HID#VID_1A2C&PID_0E24&MI_01&COL02#8&0#{x}", 0x1A2C, 0x0E24, true},
        MatchCase{L"\\\\?\\hid#vid_1a2c&pid_0e24#8&0#{x}", 0x1A2C, 0x0E24, true},
        MatchCase{L"\\\\?\\hid#vid_1a2c&pid_0e24&mi_01#8&0#{x}", 0x1A2C, 0x0E24, true},
        MatchCase{L"\\\\?\\hid#vid_1a2c&pid_0e24&col02#8&0#{x}", 0x1A2C, 0x0E24, true},
        MatchCase{L"\\\\?\\hid#vid_1a2c&pid_0e24&mi_00&col02#8&0#{x}", 0x1A2C, 0x0E24, false},
        MatchCase{L"\\\\?\\hid#vid_1a2c&pid_0e24&mi_01&col03#8&0#{x}", 0x1A2C, 0x0E24, false},
        MatchCase{L"\\\\?\\hid#vid_1a2d&pid_0e24&mi_01&col02#8&0#{x}", 0x1A2C, 0x0E24, false},
        MatchCase{L"\\\\?\\hid#vid_1a2c&pid_0e25&mi_01&col02#8&0#{x}", 0x1A2C, 0x0E24, false},
        // A zero in the path stands for any id.
        MatchCase{L"\\\\?\\hid#vid_0000&pid_0000&mi_01&col02#8&0#{x}", 0x1A2C, 0x0E24, true},
        // A configuration that leaves the product or vendor open, as the opener reads it.
        MatchCase{L"\\\\?\\hid#vid_1a2c&pid_0e25&mi_01&col02#8&0#{x}", 0x1A2C, 0, true},
        MatchCase{L"\\\\?\\hid#vid_1a2d&pid_0e24&mi_01&col02#8&0#{x}", 0, 0x0E24, true},
        MatchCase{L"\\\\?\\bthid#{00001124-0000-1000-8000-00805f9b34fb}_vid&00021a2c#x", 0x1A2C,
                  0x0E24, false},
        MatchCase{L"", 0x1A2C, 0x0E24, false}, MatchCase{nullptr, 0x1A2C, 0x0E24, false}));

TEST(ConfiguredKeyboardMatchTest, UsesTheProcessConfiguration) {
    const auto file = std::filesystem::temp_directory_path() / "vhk_keyboard_match_config.xml";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // load reads the file.
    std::ofstream(file) << "<usb vid='1a2c' pid='0e24' interface='1' subdevice='2'/>";
    AppConfig::instance().load(file.wstring());
    // Because the file is removed right after load, the matches below rest on what load kept in
    // memory, not on the file.
    std::filesystem::remove(file);
    EXPECT_TRUE(MatchesConfiguredKeyboard(L"\\\\?\\hid#vid_1a2c&pid_0e24&mi_01&col02#x"));
    EXPECT_FALSE(MatchesConfiguredKeyboard(L"\\\\?\\hid#vid_1a2c&pid_0e24&mi_00&col02#x"));
}

}  // namespace
