#include "ui/kit/HostPoster.h"

#include <QMetaObject>
#include <QObject>

namespace kit {

bool HostPoster::Post(std::function<void()> task) const {
    if (!link_ || !task) {
        return false;
    }
    // Held while posting: the window cannot be cut and destroyed between the check and the
    // post, and Qt drops the calls still queued for a receiver that is deleted.
    std::lock_guard lock(link_->mutex);
    if (!link_->receiver) {
        return false;
    }
    QMetaObject::invokeMethod(
        link_->receiver,
        [link = link_, task = std::move(task)] {
            // A task still queued when the window was cut is dropped like one posted after.
            if (!link->IsCut()) {
                task();
            }
        },
        Qt::QueuedConnection);
    return true;
}

bool HostPoster::Link::IsCut() {
    std::lock_guard lock(mutex);
    return receiver == nullptr;
}

HostPostLink::HostPostLink(QObject& receiver) : link_(std::make_shared<HostPoster::Link>()) {
    link_->receiver = &receiver;
}

void HostPostLink::Cut() {
    std::lock_guard lock(link_->mutex);
    link_->receiver = nullptr;
}

}  // namespace kit
