#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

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

// A thread of its own that runs the jobs one at a time, so the pacing between lighting
// reports sleeps there and never on the thread that asked. Idle, it sleeps on a condition
// variable: no wake-up until something is handed in.
class KeyboardWriter final : public IKeyboardWriter {
public:
    KeyboardWriter();
    // The jobs still queued run first: a change the user made reaches the keyboard even when
    // the window closes right after it (the keyboard keeps its lighting, the program does not).
    ~KeyboardWriter() override;
    KeyboardWriter(const KeyboardWriter&) = delete;
    KeyboardWriter& operator=(const KeyboardWriter&) = delete;

    void Post(Job job) override;
    // Releases a hold first: whoever waits for an answer needs the jobs ahead of it to run.
    // With nothing queued or running, the job runs on the caller's thread.
    void Call(const Job& job) override;

    // Jobs handed in from now on wait until Release (start-up queues its lighting before the
    // window shows, and lets it go once the window is up).
    void Hold();
    void Release();
    // Returns once everything handed in so far has run.
    void Flush();
    // How many jobs are waiting; for traces and tests.
    std::size_t Pending() const;

private:
    void Run();
    bool OnWriterThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool held_ = false;
    bool running_ = false;  // a job runs, on the writer or in a Call on its caller's thread
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the rest is built
};
