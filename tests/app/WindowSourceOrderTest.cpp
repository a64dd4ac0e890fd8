/*
 * Checks which window sources WindowSourceOrder picks, and in what order, for sessions described
 * by WAYLAND_DISPLAY, XDG_CURRENT_DESKTOP and the Qt platform, one row per case.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/WindowSourceOrder.h"

namespace {

using Order = std::vector<WindowSource>;
constexpr WindowSource kWlroots = WindowSource::kWlroots;
constexpr WindowSource kKWin = WindowSource::kKWin;
constexpr WindowSource kGnome = WindowSource::kGnome;
constexpr WindowSource kX11 = WindowSource::kX11;

// A Wayland session is heard from its compositor even where DISPLAY is set (XWayland) and Qt
// draws through it; its desktop by name first; X11 only without Wayland.
TEST(WindowSourceOrderTest, TheSessionDecidesWhereWindowsAreHeard) {
    // The desktop is matched as a colon-separated list and regardless of case ("ubuntu:GNOME",
    // "gnome-classic:gnome"), yet GNOME-Flashback is not taken for GNOME; without WAYLAND_DISPLAY
    // only the xcb platform gives X11.
    const struct {
        WindowSession session;
        Order order;
    } cases[] = {
        {{"wayland-1", "sway", "wayland"}, {kWlroots, kKWin, kGnome}},
        {{"wayland-1", "", "xcb"}, {kWlroots, kKWin, kGnome}},
        {{"wayland-0", "GNOME", "wayland"}, {kGnome, kWlroots, kKWin}},
        {{"wayland-0", "ubuntu:GNOME", "xcb"}, {kGnome, kWlroots, kKWin}},
        {{"wayland-0", "gnome-classic:gnome", "wayland"}, {kGnome, kWlroots, kKWin}},
        {{"wayland-0", "KDE", "xcb"}, {kKWin, kWlroots, kGnome}},
        {{"wayland-0", "GNOME-Flashback", "wayland"}, {kWlroots, kKWin, kGnome}},
        {{"", "GNOME", "xcb"}, {kX11}},
        {{"", "KDE", "xcb"}, {kX11}},
        {{"", "", "xcb"}, {kX11}},
        {{"", "", "offscreen"}, {}},
        {{"", "GNOME", "wayland"}, {}},
    };
    for (const auto& each : cases) {
        // The message prints all three fields, so a failing row can be told apart from the others.
        EXPECT_EQ(WindowSourceOrder(each.session), each.order)
            << "WAYLAND_DISPLAY=" << each.session.waylandDisplay
            << " XDG_CURRENT_DESKTOP=" << each.session.currentDesktop
            << " Qt platform=" << each.session.qtPlatform;
    }
}

}  // namespace
