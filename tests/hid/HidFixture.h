#pragma once

#include <gtest/gtest.h>

#include "fakes/FakeHidPlatform.h"
#include "fakes/TraceCapture.h"

// A fake HID platform installed as the process's platform, with the traces captured.
class HidFixture : public ::testing::Test {
protected:
    std::size_t CountCalls(fakes::HidCall kind, const std::wstring& path) const {
        std::size_t count = 0;
        for (const auto& call : hid_.Calls(kind)) {
            count += call.path == path ? 1 : 0;
        }
        return count;
    }

    fakes::FakeHidPlatform hid_;
    fakes::ScopedHidPlatform installed_{hid_};
    fakes::TraceCapture traces_;
};
