#pragma once

#include <cstdint>

#include "engine/Clock.h"
#include "engine/ThreadData.h"

// WaitQuit results, as the code that runs on a worker compares them.
constexpr uint32_t kWaitQuitSignalled = 0;
constexpr uint32_t kWaitQuitTimeout = 0x102;
// A WaitQuit time that never runs out: only a stop request ends the wait.
constexpr uint32_t kWaitQuitForever = kWaitForeverMs;

// What the code running on an EasyThread worker may use of its thread object.
class IEasyThread : public ThreadData {
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Waits at most `ms` (kWaitQuitForever: without limit) for a stop request:
    // kWaitQuitSignalled when one came, else kWaitQuitTimeout.
    virtual uint32_t WaitQuit(uint32_t ms) = 0;
    // As WaitQuit, up to the moment `deadlineUs` on the thread's clock (IClock::NowUs).
    virtual uint32_t WaitQuitUntil(uint64_t deadlineUs) = 0;
    // True on every thread but the registered worker, and on the worker once told to stop.
    virtual bool IsStopping() = 0;
    // Stores the pair on the first call with a non-null pointer; always 0.
};
