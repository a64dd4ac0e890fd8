#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Clock.h"
#include "engine/IEasyThread.h"
#include "engine/ManualResetEvent.h"

// One worker thread that calls a bound member function again and again until it is stopped,
// pausing 1 ms between calls.
class EasyThread : public IEasyThread {
public:
    template <class TThread>
    class ICallback {
    public:
        virtual ~ICallback() = default;
        virtual int32_t call(TThread* thread, void* context) = 0;
    };

    template <class TThread, class T>
    class Callback : public ICallback<TThread> {
    public:
        using Method = int32_t (T::*)(TThread*, void*);
        Callback(T* target, Method method) : target_(target), method_(method) {}
        int32_t call(TThread* thread, void* context) override {
            return (target_->*method_)(thread, context);
        }

    private:
        T* target_;
        Method method_;
    };

    explicit EasyThread(IClock& clock = SteadyClock());
    ~EasyThread() override;
    EasyThread(const EasyThread&) = delete;
    EasyThread& operator=(const EasyThread&) = delete;

    // Each replaces its callback; a null method removes it. The start callback runs once when a
    // worker begins (a non-zero result skips the run loop), the exit callback once when it ends
    // (unless the last result was -1), the run callback in the loop (non-zero ends the worker).
    template <class T>
    void SetRunCallback(T* target, int32_t (T::*method)(IEasyThread*, void*)) {
        Install(run_, MakeCallback(target, method));
    }
    template <class T>
    void SetStartCallback(T* target, int32_t (T::*method)(IEasyThread*, void*)) {
        Install(start_, MakeCallback(target, method));
    }
    template <class T>
    void SetExitCallback(T* target, int32_t (T::*method)(IEasyThread*, void*)) {
        Install(exit_, MakeCallback(target, method));
    }

    // Creates a worker unless one runs (then only the context changes). 0, or 1 when no thread
    // could be created.
    int32_t Start(void* context);
    // Tells the worker to stop, ends any WaitQuit and returns when the worker has ended. On the
    // worker itself it only asks, since a thread cannot wait for its own end.
    int32_t Stop();
    bool HasWorker() const;

    void Lock() override;
    void Unlock() override;
    uint32_t WaitQuit(uint32_t ms) override;
    uint32_t WaitQuitUntil(uint64_t deadlineUs) override;
    bool IsStopping() override;

private:
    using CallbackPtr = std::shared_ptr<ICallback<IEasyThread>>;

    template <class T>
    static CallbackPtr MakeCallback(T* target, int32_t (T::*method)(IEasyThread*, void*)) {
        if (!method) {
            return nullptr;
        }
        return std::make_shared<Callback<IEasyThread, T>>(target, method);
    }
    void Install(CallbackPtr& slot, CallbackPtr callback);
    CallbackPtr Current(const CallbackPtr& slot);
    void RunWorker(uint64_t generation);
    int32_t RunLoop(uint64_t generation);
    bool OnWorkerThread() const;

    IClock& clock_;
    std::atomic<void*> context_{nullptr};
    std::mutex lockMutex_;
    std::mutex callbackMutex_;
    // Serialises Start and Stop, which both may come from two threads; held while joining.
    std::mutex controlMutex_;
    // The generation of the worker that may run; 0 once it is told to stop.
    std::atomic<uint64_t> activeGeneration_{0};
    uint64_t lastGeneration_ = 0;
    std::thread worker_;
    std::atomic<bool> workerAlive_{false};
    CallbackPtr run_;
    CallbackPtr start_;
    CallbackPtr exit_;
    ManualResetEvent quit_;
};
