#pragma once

#include <cstdint>
#include <memory>

#include "engine/IEasyThread.h"

class BaseRunable;

// What holders of runnables and the runnables' code may use of a RunableThread.
class IRunableThread : public ThreadData {
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Queues the runnable (taking it over) at the front or the back of the waiting list. With
    // a non-zero waitMs it runs once and Post waits up to waitMs for its result; else 0.
    virtual int32_t Post(std::unique_ptr<BaseRunable> runable, bool toFront) = 0;
    virtual uint32_t WaitQuit(uint32_t ms) = 0;
    virtual bool IsStopping() = 0;
};
