#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/ActiveWindow.h"

namespace fakes {

// An active window that a test moves: Activate() is what the window manager's change is.
class FakeActiveWindow final : public platform::IActiveWindow {
public:
    void Activate(platform::WindowClass window) {
        current_ = window;
        change_ = std::move(window);
    }

    // What OpenWindows() answers.
    void SetOpen(std::vector<platform::WindowClass> windows) { open_ = std::move(windows); }

    platform::WindowClass Current() override { return current_; }
    std::optional<platform::WindowClass> TakeChange() override {
        return std::exchange(change_, std::nullopt);
    }
    std::vector<platform::WindowClass> OpenWindows() override { return open_; }

private:
    platform::WindowClass current_;
    std::optional<platform::WindowClass> change_;
    std::vector<platform::WindowClass> open_;
};

}  // namespace fakes
