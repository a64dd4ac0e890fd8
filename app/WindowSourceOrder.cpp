/*
 * Chooses the active-window sources from the session's variables. On Wayland, the three compositor
 * sources are offered, with the one the desktop list names moved first. X11 alone is offered only
 * when Qt draws through xcb without Wayland, and otherwise no source is offered.
 */
#include "app/WindowSourceOrder.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// Compares ASCII case-insensitively and requires equal length: "gnome" matches "GNOME", while
// "GNOME-Classic" does not.
bool SameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Walks the colon-separated entries in turn, so "ubuntu:GNOME" names GNOME; an empty entry from
// "a::b" is compared as an empty string.
bool NamesDesktop(std::string_view desktops, std::string_view name) {
    while (!desktops.empty()) {
        const std::size_t end = std::min(desktops.find(':'), desktops.size());
        if (SameLetters(desktops.substr(0, end), name)) {
            return true;
        }
        desktops.remove_prefix(std::min(end + 1, desktops.size()));
    }
    return false;
}

// stable_partition keeps the rest in order: moving kGnome in {wlroots, KWin, GNOME} gives {GNOME,
// wlroots, KWin}.
void MoveToFront(std::vector<WindowSource>& order, WindowSource source) {
    std::stable_partition(order.begin(), order.end(),
                          [source](WindowSource each) { return each == source; });
}

}  // namespace

std::vector<WindowSource> WindowSourceOrder(const WindowSession& session) {
    if (!session.waylandDisplay.empty()) {
        std::vector<WindowSource> order = {WindowSource::kWlroots, WindowSource::kKWin,
                                           WindowSource::kGnome};
        // GNOME is checked before KDE, so a list naming both puts GNOME first.
        if (NamesDesktop(session.currentDesktop, "GNOME")) {
            MoveToFront(order, WindowSource::kGnome);
        } else if (NamesDesktop(session.currentDesktop, "KDE")) {
            MoveToFront(order, WindowSource::kKWin);
        }
        return order;
    }
    if (session.qtPlatform == "xcb") {
        return {WindowSource::kX11};
    }
    return {};
}
