#pragma once

#include <optional>
#include <utility>

#include "platform/ActiveWindow.h"

namespace fakes {

// An active window that a test moves: Activate() is what the window manager's change is.
class FakeActiveWindow final : public platform::IActiveWindow {
public:
    void Activate(platform::WindowClass window) {
        current_ = window;
        change_ = std::move(window);
    }

    platform::WindowClass Current() override { return current_; }
    std::optional<platform::WindowClass> TakeChange() override {
        return std::exchange(change_, std::nullopt);
    }

private:
    platform::WindowClass current_;
    std::optional<platform::WindowClass> change_;
};

}  // namespace fakes
