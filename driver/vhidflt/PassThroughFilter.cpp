#include "driver/vhidflt/PassThroughFilter.h"

#include <linux/input-event-codes.h>

#include "driver/vhidflt/KeyUsage.h"

namespace vhidflt {

void PassThroughFilter::OnEvent(uint16_t type, uint16_t code, int32_t value) {
    if (type == EV_SYN && code == SYN_DROPPED) {
        resyncing_ = true;
        scan_.reset();
        return;
    }
    if (resyncing_) {
        OnChangeMissed(type, code, value);
        return;
    }
    switch (type) {
        case EV_SYN:
            if (code == SYN_REPORT) {
                EndFrame();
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

// A key that went down meanwhile and is still held stays unseen: a late press would be a
// keystroke the user never saw happen. Its release, when it comes, finds nothing to undo.
void PassThroughFilter::OnChangeMissed(uint16_t type, uint16_t code, int32_t value) {
    if (type == EV_KEY && value == 0 && down_.count(code) != 0) {
        OnKey(code, 0);
    } else if (type == EV_SYN && code == SYN_REPORT) {
        resyncing_ = false;
        EndFrame();
    }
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
