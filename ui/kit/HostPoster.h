#pragma once

#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace kit {

// Hands work from any thread to the thread of one host window. The window cuts the link when
// it is destroyed (DestroyWindow or its destructor); posts after that, and posts still queued
// by then, are dropped, so a worker thread never reaches a window that is gone.
class HostPoster {
public:
    HostPoster() = default;

    // False when the window is gone (or this poster was never linked): the task is dropped.
    bool Post(std::function<void()> task) const;

private:
    friend class HostPostLink;
    struct Link {
        bool IsCut();

        std::mutex mutex;
        QObject* receiver = nullptr;
    };
    explicit HostPoster(std::shared_ptr<Link> link) : link_(std::move(link)) {}

    std::shared_ptr<Link> link_;
};

// The window's end of the link: Qt runs the posted tasks on the window's thread, as queued
// calls in the window's context.
class HostPostLink {
public:
    explicit HostPostLink(QObject& receiver);
    ~HostPostLink() { Cut(); }
    HostPostLink(const HostPostLink&) = delete;
    HostPostLink& operator=(const HostPostLink&) = delete;

    HostPoster Poster() const { return HostPoster(link_); }
    // After this no task posted through the link runs.
    void Cut();
    bool IsCut() const { return link_->IsCut(); }

private:
    std::shared_ptr<HostPoster::Link> link_;
};

}  // namespace kit
