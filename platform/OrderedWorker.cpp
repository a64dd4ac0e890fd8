#include "platform/OrderedWorker.h"

#include <future>
#include <memory>

namespace platform {

OrderedWorker::OrderedWorker() : thread_([this] { Run(); }) {}

OrderedWorker::~OrderedWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        held_ = false;
    }
    wake_.notify_all();
    thread_.join();
}

void OrderedWorker::Post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void OrderedWorker::Call(const Job& job) {
    if (OnWorkerThread()) {
        // Already in order: a job that needs an answer runs in place.
        job();
        return;
    }
    std::unique_lock lock(mutex_);
    held_ = false;
    if (jobs_.empty() && !running_) {
        // Nothing ahead of it: it runs here, without handing over to the worker thread and
        // back, and the worker keeps out until it is done.
        running_ = true;
        lock.unlock();
        job();
        lock.lock();
        running_ = false;
        lock.unlock();
        wake_.notify_all();
        return;
    }
    // The promise's shared state outlives whichever side lets go of it last.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    jobs_.push_back([&job, done] {
        job();
        done->set_value();
    });
    lock.unlock();
    wake_.notify_all();
    finished.wait();
}

void OrderedWorker::Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void OrderedWorker::Release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    wake_.notify_all();
}

void OrderedWorker::Flush() {
    Call([] {});
}

std::size_t OrderedWorker::Pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void OrderedWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return !running_ && ((!held_ && !jobs_.empty()) || stopping_); });
        if (jobs_.empty()) {
            return;  // stopping, with nothing left to send
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        lock.unlock();
        job();
        lock.lock();
        running_ = false;
    }
}

}  // namespace platform
