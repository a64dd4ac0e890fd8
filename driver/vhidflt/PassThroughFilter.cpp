#include "driver/vhidflt/PassThroughFilter.h"

#include <linux/input-event-codes.h>

#include "driver/vhidflt/KeyUsage.h"

namespace vhidflt {

void PassThroughFilter::OnEvent(uint16_t type, uint16_t code, int32_t value) {
    switch (type) {
        case EV_SYN:
            if (code == SYN_REPORT) {
                EndFrame();
            } else {
                scan_.reset();  // SYN_DROPPED: the frame is lost
            }
            return;
        case EV_MSC:
            if (code == MSC_SCAN) {
                scan_ = value;
            }
            return;
        case EV_KEY:
            OnKey(code, value);
            return;
        case EV_LED:
        case EV_REP:
            return;  // the device's own state, not input
        default:
            Pass(type, code, value);
            return;
    }
}

void PassThroughFilter::OnKey(uint16_t key, int32_t value) {
    if (value != 0 && value != 1) {
        return;  // repeat
    }
    const bool pressed = value == 1;
    uint32_t usageCode = scan_ ? static_cast<uint32_t>(*scan_) : KeyUsageCode(key);
    if (const auto it = down_.find(key); it != down_.end() && !pressed) {
        usageCode = it->second;  // a release belongs to its press
        down_.erase(it);
    } else if (pressed) {
        down_[key] = usageCode;
    }
    const bool passed = usageCode == 0 || driver_.InjectKey(usageCode, pressed);
    if (passed) {
        if (usageCode != 0) {
            Pass(EV_MSC, MSC_SCAN, static_cast<int32_t>(usageCode));
        }
        Pass(EV_KEY, key, value);
    }
    scan_.reset();
}

void PassThroughFilter::ReleaseAll() {
    scan_.reset();
    while (!down_.empty()) {
        OnKey(down_.begin()->first, 0);
    }
    EndFrame();
}

void PassThroughFilter::Pass(uint16_t type, uint16_t code, int32_t value) {
    sink_.Emit(type, code, value);
    framePassed_ = true;
}

void PassThroughFilter::EndFrame() {
    if (framePassed_) {
        sink_.Emit(EV_SYN, SYN_REPORT, 0);
        sink_.Flush();
    }
    framePassed_ = false;
    scan_.reset();
}

}  // namespace vhidflt
