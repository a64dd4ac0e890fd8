#include "ui/kit/HostPoster.h"

#include <QCoreApplication>
#include <QEvent>

namespace kit {
namespace {

const QEvent::Type kTaskEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class TaskEvent : public QEvent {
public:
    explicit TaskEvent(std::function<void()> task)
        : QEvent(kTaskEventType), task(std::move(task)) {}
    std::function<void()> task;
};

}  // namespace

bool HostPoster::Post(std::function<void()> task) const {
    if (!link_ || !task) {
        return false;
    }
    // Held while posting: the window cannot be cut and destroyed between the check and the
    // post, and Qt removes the events still queued for a receiver that is deleted.
    std::lock_guard lock(link_->mutex);
    if (!link_->receiver) {
        return false;
    }
    QCoreApplication::postEvent(link_->receiver, new TaskEvent(std::move(task)));
    return true;
}

HostPostLink::HostPostLink(QObject& receiver) : link_(std::make_shared<HostPoster::Link>()) {
    link_->receiver = &receiver;
}

void HostPostLink::Cut() {
    std::lock_guard lock(link_->mutex);
    link_->receiver = nullptr;
}

bool HostPostLink::IsCut() const {
    std::lock_guard lock(link_->mutex);
    return link_->receiver == nullptr;
}

bool HostPostLink::Deliver(QEvent& event) const {
    if (event.type() != kTaskEventType) {
        return false;
    }
    if (!IsCut()) {
        static_cast<TaskEvent&>(event).task();
    }
    return true;
}

}  // namespace kit
