/*
 * Wraps a hidraw device node as an IHidHandle. OpenHidraw first derives the capabilities of the
 * requested top-level collection from the node's report descriptor. It then opens the node with
 * flags taken from the open mode, or only checks that the node exists when neither read nor write
 * access is asked for. The handle keeps the capabilities and the listing's attributes fixed, while
 * vendor and product reads, writes and feature reports go to the file descriptor.
 */
#include "platform/linux/HidrawHandle.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "platform/HidReportDescriptor.h"
#include "platform/linux/UniqueFd.h"
#include "platform/linux/UnixSocket.h"

namespace platform {
namespace {

// The ioctl encodes the buffer length in 14 bits.
constexpr std::size_t kMaxFeatureLength = (1u << 14) - 1;

class HidrawHandle : public IHidHandle {
public:
    HidrawHandle(UniqueFd fd, const HidNodeInfo& info, const HidCaps& caps)
        : fd_(std::move(fd)),
          attributes_{info.vendorId, info.productId, info.versionNumber},
          caps_(caps) {}

    bool GetAttributes(HidAttributes& attributes) override {
        attributes = attributes_;
        hidraw_devinfo devinfo{};
        // With no descriptor (opened without access rights) or a failed ioctl, the sysfs values
        // stand and the call still succeeds; otherwise the kernel's current vendor and product
        // replace them.
        if (fd_.valid() && ::ioctl(fd_.get(), HIDIOCGRAWINFO, &devinfo) == 0) {
            attributes.vendorId = static_cast<uint16_t>(devinfo.vendor);
            attributes.productId = static_cast<uint16_t>(devinfo.product);
        }
        return true;
    }

    bool GetCaps(HidCaps& caps) override {
        caps = caps_;
        return true;
    }

    int Write(const uint8_t* data, std::size_t length, int timeoutMs) override {
        if (data == nullptr || length == 0) {
            return -1;
        }
        const Deadline deadline = Deadline::After(timeoutMs);
        for (;;) {
            const ssize_t written = ::write(fd_.get(), data, length);
            if (written >= 0) {
                return static_cast<int>(written);
            }
            // The descriptor is non-blocking. EINTR retries at once, EAGAIN waits through PollFor
            // for the node to become writable within the deadline, and any other error, or a
            // missed deadline, gives -1.
            if (errno != EINTR && (errno != EAGAIN || !PollFor(fd_.get(), POLLOUT, deadline))) {
                return -1;
            }
        }
    }

    bool GetFeature(uint8_t* data, std::size_t length) override {
        if (data == nullptr || length == 0 || length > kMaxFeatureLength) {
            return false;
        }
        // The buffer length goes into the request code itself, which is why the 14-bit limit is
        // checked above.
        return ::ioctl(fd_.get(), HIDIOCGFEATURE(length), data) >= 0;
    }

    bool SetFeature(const uint8_t* data, std::size_t length) override {
        if (data == nullptr || length == 0 || length > kMaxFeatureLength) {
            return false;
        }
        // The kernel only reads the buffer of a set-feature request.
        return ::ioctl(fd_.get(), HIDIOCSFEATURE(length), const_cast<uint8_t*>(data)) >= 0;
    }

private:
    const UniqueFd fd_;
    const HidAttributes attributes_;
    const HidCaps caps_;
};

// Linux has no sharing modes: only the access rights count.
int OpenFlags(uint32_t openMode) {
    const bool read = openMode & kGenericRead;
    const bool write = openMode & kGenericWrite;
    // When neither right is set this yields O_RDONLY, but OpenHidraw does not open the node in
    // that case.
    return (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
}

}  // namespace

std::unique_ptr<IHidHandle> OpenHidraw(const HidNodeInfo& info, std::size_t collection,
                                       uint32_t openMode) {
    // The collection is checked before the node is touched, so a path naming a collection the
    // descriptor lacks never opens a file descriptor.
    const std::optional<HidCaps> caps = TopLevelCollectionCaps(info.reportDescriptor, collection);
    if (!caps) {
        return nullptr;
    }
    UniqueFd fd;
    if (openMode & (kGenericRead | kGenericWrite)) {
        fd = UniqueFd(::open(info.node.c_str(), OpenFlags(openMode)));
        if (!fd.valid()) {
            return nullptr;
        }
    } else if (::access(info.node.c_str(), F_OK) != 0) {
        return nullptr;
    }
    return std::make_unique<HidrawHandle>(std::move(fd), info, *caps);
}

}  // namespace platform
