#pragma once

#include <cstddef>
#include <functional>
#include <utility>

#include "platform/OrderedWorker.h"

// Where the reports for the keyboard go: every job runs after the jobs handed in before it,
// so the keyboard sees its reports in the order they were asked for, whichever thread asked.
class IKeyboardWriter {
public:
    using Job = std::function<void()>;

    virtual ~IKeyboardWriter() = default;
    // Returns at once; the job runs after everything handed in before it.
    virtual void Post(Job job) = 0;
    // Runs the job after everything handed in before it and returns once it has run: for a
    // step whose answer the caller needs before it goes on (opening, the version query).
    virtual void Call(const Job& job) = 0;
};

// Runs every job at once on the caller's thread, which then waits for the pacing itself.
class ImmediateKeyboardWriter final : public IKeyboardWriter {
public:
    static ImmediateKeyboardWriter& Instance();

    void Post(Job job) override { job(); }
    void Call(const Job& job) override { job(); }
};

// The reports go out on a worker thread of their own, so the pacing between lighting reports
// sleeps there and never on the thread that asked.
class KeyboardWriter final : public IKeyboardWriter {
public:
    // The destructor sends what is still queued: a change the user made reaches the keyboard
    // even when the window closes right after it (the keyboard keeps its lighting, the program
    // does not).
    void Post(Job job) override { worker_.Post(std::move(job)); }
    void Call(const Job& job) override { worker_.Call(job); }

    // Start-up queues its lighting before the window shows, and lets it go once the window is
    // up.
    void Hold() { worker_.Hold(); }
    void Release() { worker_.Release(); }
    void Flush() { worker_.Flush(); }
    std::size_t Pending() const { return worker_.Pending(); }

private:
    platform::OrderedWorker worker_;
};
