/*
 * Builds and drives a uinput device that mirrors one evdev node. Describe turns the node's
 * capabilities into a libevdev description, Make opens /dev/uinput and creates the device from it,
 * and Create then seeds the new device with the node's repeat rate and current LED states in one
 * frame. After that, Emit queues events and Flush writes the whole queue in one write.
 * TakeLedRequests drains what the system writes back to the device and keeps only LED events. Only
 * Make opens fd_, so Create must succeed before the other calls do anything.
 */
#include "driver/vhidflt/UinputMirror.h"

#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Trace.h"

namespace vhidflt {
namespace {

using Description = std::unique_ptr<libevdev, decltype(&libevdev_free)>;

template <std::size_t N>
bool EnableEach(libevdev* device, unsigned int type, const std::bitset<N>& codes) {
    for (std::size_t code = 0; code < N; ++code) {
        // libevdev_enable_event_code returns nonzero on refusal, and the first refused code ends
        // the loop.
        if (codes[code] &&
            libevdev_enable_event_code(device, type, static_cast<unsigned int>(code), nullptr)) {
            return false;
        }
    }
    return true;
}

// The node's description as the pass-through device shows it; nothing when libevdev refuses a
// part of it.
Description Describe(const EventCapabilities& from) {
    Description device(libevdev_new(), libevdev_free);
    if (!device) {
        return device;
    }
    libevdev_set_name(device.get(), ("vhidflt: " + from.name).c_str());
    libevdev_set_id_bustype(device.get(), BUS_VIRTUAL);
    libevdev_set_id_vendor(device.get(), from.id.vendor);
    libevdev_set_id_product(device.get(), from.id.product);
    libevdev_set_id_version(device.get(), from.id.version);
    // MSC_SCAN is always enabled, because the filter sends one before every key that has a usage
    // code.
    std::bitset<MSC_CNT> misc;
    misc[MSC_SCAN] = true;
    // Short-circuits at the first part libevdev refuses.
    bool described = libevdev_enable_event_type(device.get(), EV_SYN) == 0 &&
                     EnableEach(device.get(), EV_KEY, from.keys) &&
                     EnableEach(device.get(), EV_REL, from.relative) &&
                     EnableEach(device.get(), EV_MSC, misc) &&
                     EnableEach(device.get(), EV_LED, from.leds);
    if (from.types[EV_REP]) {
        // The values are the kernel's until the first frame sets the node's.
        described = described && libevdev_enable_event_type(device.get(), EV_REP) == 0;
    }
    if (!described) {
        device.reset();
    }
    return device;
}

}  // namespace

UinputMirror::UinputMirror() = default;
UinputMirror::~UinputMirror() = default;

void UinputMirror::Destroy::operator()(libevdev_uinput* device) const {
    libevdev_uinput_destroy(device);
}

bool UinputMirror::Create(const EvdevSource& source) {
    const EventCapabilities& from = source.capabilities();
    // Describe yields null on refusal, and Make turns that into -EINVAL, so both failures reach
    // the same trace.
    if (const int error = Make(Describe(from).get()); error != 0) {
        // Make returns a negative errno, hence the negation.
        platform::Trace("vhidflt: cannot create the pass-through device of %s: %s\n",
                        source.path().c_str(), std::strerror(-error));
        return false;
    }
    if (from.types[EV_REP] && from.repeat[REP_DELAY] > 0) {
        Emit(EV_REP, REP_DELAY, from.repeat[REP_DELAY]);
        Emit(EV_REP, REP_PERIOD, from.repeat[REP_PERIOD]);
    }
    // The mirror starts with the node's LEDs as they are now, not all off.
    const std::bitset<LED_CNT> leds = source.LedState();
    for (std::size_t led = 0; led < LED_CNT; ++led) {
        if (from.leds[led]) {
            Emit(EV_LED, static_cast<uint16_t>(led), leds[led]);
        }
    }
    Emit(EV_SYN, SYN_REPORT, 0);
    Flush();
    return true;
}

int UinputMirror::Make(const libevdev* description) {
    if (!description) {
        return -EINVAL;
    }
    // Non-blocking, so the read loop in TakeLedRequests stops on an empty queue instead of hanging
    // the event loop.
    fd_.Reset(::open("/dev/uinput", O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd_.valid()) {
        return -errno;
    }
    libevdev_uinput* made = nullptr;
    if (const int error = libevdev_uinput_create_from_device(description, fd_.get(), &made)) {
        fd_.Reset();
        return error;
    }
    device_.reset(made);
    return 0;
}

void UinputMirror::Emit(uint16_t type, uint16_t code, int32_t value) {
    unflushed_.push_back({{}, type, code, value});
}

void UinputMirror::Flush() {
    if (unflushed_.empty()) {
        return;
    }
    // For example, a key press of MSC_SCAN, EV_KEY and SYN_REPORT goes out as one write of 3 *
    // sizeof(input_event) bytes.
    const std::size_t bytes = unflushed_.size() * sizeof(input_event);
    const bool written = ::write(fd_.get(), unflushed_.data(), bytes) == ssize_t(bytes);
    // A short write counts as a failure. The trace appears only on the first failure of a run, and
    // the frame is discarded either way.
    if (!written && !writeFailing_) {
        platform::Trace("vhidflt: a frame did not reach the pass-through device: %s\n",
                        std::strerror(errno));
    }
    writeFailing_ = !written;
    unflushed_.clear();
}

std::vector<input_event> UinputMirror::TakeLedRequests() {
    std::vector<input_event> leds;
    input_event event{};
    // Ends at the first read that does not return a whole event, including EAGAIN once nothing is
    // queued.
    while (::read(fd_.get(), &event, sizeof event) == sizeof event) {
        if (event.type == EV_LED) {
            leds.push_back(event);
        }
    }
    return leds;
}

}  // namespace vhidflt
