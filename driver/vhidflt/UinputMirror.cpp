#include "driver/vhidflt/UinputMirror.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace vhidflt {
namespace {

template <std::size_t N>
bool EnableEach(int fd, unsigned long request, const std::bitset<N>& bits) {
    for (std::size_t i = 0; i < N; ++i) {
        if (bits[i] && ::ioctl(fd, request, static_cast<int>(i)) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool UinputMirror::Create(const EvdevSource& source) {
    const EventCapabilities& from = source.capabilities();
    fd_.Reset(::open("/dev/uinput", O_RDWR | O_NONBLOCK | O_CLOEXEC));
    const int fd = fd_.get();
    if (fd < 0) {
        return false;
    }
    std::bitset<EV_CNT> types;
    for (const int type : {EV_SYN, EV_KEY, EV_REL, EV_MSC, EV_LED, EV_REP}) {
        types[type] = from.types[type] || type == EV_SYN || type == EV_MSC;
    }
    std::bitset<MSC_CNT> misc;
    misc[MSC_SCAN] = true;
    uinput_setup setup{};
    setup.id = from.id;
    setup.id.bustype = BUS_VIRTUAL;
    std::snprintf(setup.name, sizeof setup.name, "vhidflt: %s", from.name.c_str());
    if (!EnableEach(fd, UI_SET_EVBIT, types) || !EnableEach(fd, UI_SET_KEYBIT, from.keys) ||
        !EnableEach(fd, UI_SET_RELBIT, from.relative) || !EnableEach(fd, UI_SET_MSCBIT, misc) ||
        !EnableEach(fd, UI_SET_LEDBIT, from.leds) || ::ioctl(fd, UI_DEV_SETUP, &setup) != 0 ||
        ::ioctl(fd, UI_DEV_CREATE) != 0) {
        fd_.Reset();
        return false;
    }
    if (from.types[EV_REP] && from.repeat[REP_DELAY] > 0) {
        Emit(EV_REP, REP_DELAY, from.repeat[REP_DELAY]);
        Emit(EV_REP, REP_PERIOD, from.repeat[REP_PERIOD]);
    }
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

void UinputMirror::Emit(uint16_t type, uint16_t code, int32_t value) {
    unflushed_.push_back({{}, type, code, value});
}

void UinputMirror::Flush() {
    if (!unflushed_.empty()) {
        (void)!::write(fd_.get(), unflushed_.data(), unflushed_.size() * sizeof(input_event));
    }
    unflushed_.clear();
}

std::vector<input_event> UinputMirror::TakeLedRequests() {
    std::vector<input_event> leds;
    input_event event{};
    while (::read(fd_.get(), &event, sizeof event) == sizeof event) {
        if (event.type == EV_LED) {
            leds.push_back(event);
        }
    }
    return leds;
}

}  // namespace vhidflt
