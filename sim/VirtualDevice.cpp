/*
 * Behaves as the virtual output device's socket peer. OnWrite decodes each report through
 * VirtualOutputState under mutex_ and logs the resulting events, or logs a refusal and returns
 * EPIPE. Stall stores a deadline in an atomic that OnWrite reads before taking the mutex.
 * OnLastWriterGone releases all held state as events with their own cause. Feature requests are
 * always refused.
 */
#include "sim/VirtualDevice.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include "sim/KeyNames.h"

namespace sim {
namespace {

using drivercore::KindName;
constexpr std::size_t kShownBytes = 64;

// Each record carries the kind's name. Key, consumer and system usages also get a name from their
// usage page. Motion returns early, so it has no "down" field.
JsonObject Describe(const InputEvent& event) {
    JsonObject fields;
    fields.AddString("kind", KindName(event.kind));
    switch (event.kind) {
        case InputEvent::Kind::kKey:
            fields.AddHex("usage", event.usage)
                .AddString("name", KeyName(KeyCode(kKeyboardPage, event.usage)));
            break;
        case InputEvent::Kind::kButton:
            fields.AddInt("button", event.usage);
            break;
        case InputEvent::Kind::kMotion:
            return fields.AddInt("x", event.x).AddInt("y", event.y).AddInt("wheel", event.wheel);
        case InputEvent::Kind::kConsumer:
            fields.AddHex("usage", event.usage)
                .AddString("name", KeyName(KeyCode(kConsumerPage, event.usage)));
            break;
        case InputEvent::Kind::kSystem:
            fields.AddHex("usage", event.usage)
                .AddString("name", KeyName(KeyCode(kGenericDesktopPage, event.usage)));
            break;
    }
    return fields.AddBool("down", event.down);
}

}  // namespace

int VirtualDevice::OnSetFeature(const std::vector<uint8_t>&) {
    return EPIPE;
}

int VirtualDevice::OnGetFeature(uint8_t, uint16_t, std::vector<uint8_t>&) {
    return EPIPE;
}

void VirtualDevice::Stall(std::chrono::milliseconds ms) {
    // The deadline is stored as clock ticks so a plain atomic holds it, and another thread can set
    // it while writes run.
    stallUntil_ = (std::chrono::steady_clock::now() + ms).time_since_epoch().count();
    log_.Add(Channel::kVirtual, JsonObject().AddString("kind", "stall").AddInt("ms", ms.count()));
}

int VirtualDevice::OnWrite(const std::vector<uint8_t>& report) {
    // The device's thread sleeps through the stall: writers see a device that does not read.
    const std::chrono::steady_clock::time_point until{
        std::chrono::steady_clock::duration(stallUntil_.load())};
    // A deadline already past, including the initial zero, returns at once. The sleep happens
    // before the lock, so a stalled write does not hold mutex_.
    std::this_thread::sleep_until(until);
    std::lock_guard lock(mutex_);
    std::vector<InputEvent> events;
    if (!state_.Apply(report, events)) {
        // The first bytes say what it was; a huge report must not make a huge record.
        const std::size_t shown = std::min<std::size_t>(report.size(), kShownBytes);
        log_.Add(Channel::kVirtual,
                 JsonObject()
                     .AddString("kind", "refused")
                     .AddInt("length", static_cast<int64_t>(report.size()))
                     .AddBytes("bytes", {report.begin(), report.begin() + shown}));
        return EPIPE;
    }
    Publish(events, "report");
    return 0;
}

// Everything the state still holds is released, so nothing appears stuck down after the writers
// leave.
void VirtualDevice::OnLastWriterGone() {
    std::lock_guard lock(mutex_);
    std::vector<InputEvent> events;
    state_.ReleaseAll(events);
    Publish(events, "writer gone");
}

void VirtualDevice::Publish(const std::vector<InputEvent>& events, const char* cause) {
    for (const InputEvent& event : events) {
        log_.Add(Channel::kVirtual, Describe(event).AddString("cause", cause));
    }
}

}  // namespace sim
