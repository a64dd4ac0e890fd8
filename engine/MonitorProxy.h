#pragma once

#include <cstdint>

namespace HidUsbFilter {

// An observer of the filter driver's key events. A non-zero result consumes the event: the
// observers after it do not see it.
class IMonitorProxy {
public:
    virtual ~IMonitorProxy() = default;
    virtual int32_t call(uint16_t usagePage, uint16_t usage, bool pressed) = 0;
};

// Binds a member function of T as an observer.
template <class T>
class MonitorProxy : public IMonitorProxy {
public:
    using Method = int32_t (T::*)(uint16_t, uint16_t, bool);

    MonitorProxy(T* target, Method method) : target_(target), method_(method) {}

    int32_t call(uint16_t usagePage, uint16_t usage, bool pressed) override {
        return method_ ? (target_->*method_)(usagePage, usage, pressed) : 0;
    }
    // Member function pointers compare with their this-adjustment included.
    bool Binds(const T* target, Method method) const {
        return target_ == target && method_ == method;
    }

private:
    T* target_;
    Method method_;
};

}  // namespace HidUsbFilter
