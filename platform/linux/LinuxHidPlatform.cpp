/*
 * Implements the HID platform for Linux over two kinds of node: hidraw devices found through sysfs
 * and socket HID devices found in a folder. Listing reads every node, turns each into one
 * interface path per top-level collection, and records those paths in a NodePathMemory shared with
 * any monitor it creates. Opening parses a path back into node, collection and ids, then reads the
 * node again. It refuses the node unless its vendor and product still match the path.
 */
#include "platform/linux/LinuxHidPlatform.h"

#include "platform/ProgramDir.h"
#include "platform/SocketHidProtocol.h"
#include "platform/Trace.h"
#include "platform/linux/HidInterfacePath.h"
#include "platform/linux/HidrawHandle.h"
#include "platform/linux/LinuxDeviceMonitor.h"
#include "platform/linux/NodePathMemory.h"
#include "platform/linux/SocketHidConnection.h"
#include "platform/linux/SocketHidHandle.h"

namespace platform {
namespace {

// SPINT_ACTIVE: what Windows reports for every interface of a present device.
constexpr uint32_t kInterfaceActive = 0x1;

class LinuxHidPlatform : public IHidPlatform {
public:
    explicit LinuxHidPlatform(LinuxHidConfig config) : config_(std::move(config)) {}

    std::optional<std::vector<HidInterfaceEntry>> ListInterfaces() override {
        // A failed hidraw listing fails the whole call, while a missing socket folder only adds no
        // entries, because ListSocketFiles swallows its errors.
        const std::optional<std::vector<std::string>> hidraw = ListHidrawNames(config_.hidraw);
        if (!hidraw) {
            return std::nullopt;
        }
        std::vector<HidInterfaceEntry> entries;
        for (const std::string& name : *hidraw) {
            // Add skips nodes that cannot be read, and hidraw entries come before socket ones.
            Add(ReadHidrawNode(config_.hidraw, name), entries);
        }
        for (const std::string& socket : ListSocketFiles(config_.SocketFolder())) {
            Add(ReadSocketNode(socket), entries);
        }
        return entries;
    }

    std::unique_ptr<IHidHandle> Open(const std::wstring& path, uint32_t openMode) override {
        const std::optional<NodeAddress> address = ParseInterfacePath(path);
        if (!address) {
            return nullptr;
        }
        const std::string& node = address->node;
        const std::string socketPrefix = kSocketNodePrefix;
        if (node.compare(0, socketPrefix.size(), socketPrefix) == 0) {
            std::unique_ptr<IHidHandle> handle =
                OpenSocketHid(node.substr(socketPrefix.size()), address->collection);
            HidAttributes attributes;
            // GetAttributes on a socket handle also checks the connection, so a device that hung
            // up right after the handshake is refused here as well.
            const bool same = handle && handle->GetAttributes(attributes) &&
                              IsAddressed(*address, attributes.vendorId, attributes.productId);
            return same ? std::move(handle) : nullptr;
        }
        const std::string devPrefix = config_.hidraw.devRoot + "/";
        // Only nodes under the configured dev root are taken as hidraw names; any other node is
        // refused.
        if (node.compare(0, devPrefix.size(), devPrefix) != 0) {
            return nullptr;
        }
        const std::optional<HidNodeInfo> info =
            ReadHidrawNode(config_.hidraw, node.substr(devPrefix.size()));
        // Example: if a path was listed for hidraw3 with vendor 0x1234, it is refused here once
        // hidraw3 belongs to a device with vendor 0x5678.
        return info && IsAddressed(*address, info->vendorId, info->productId)
                   ? OpenHidraw(*info, address->collection, openMode)
                   : nullptr;
    }

    std::unique_ptr<IDeviceMonitor> CreateMonitor() override {
        // The monitor gets the same memory, so it can report removal paths for nodes that only a
        // listing saw.
        return std::make_unique<LinuxDeviceMonitor>(config_, memory_);
    }

private:
    // Node numbers and socket names are reused: a path remembered from an earlier listing may
    // now lead to another device, which must not be opened in its place.
    static bool IsAddressed(const NodeAddress& address, uint16_t vendorId, uint16_t productId) {
        return address.vendorId == vendorId && address.productId == productId;
    }

    void Add(const std::optional<HidNodeInfo>& info, std::vector<HidInterfaceEntry>& entries) {
        if (!info) {
            return;
        }
        std::vector<std::wstring> paths = InterfacePaths(*info);
        if (paths.empty()) {
            Trace("%s: report descriptor without a usable collection\n", info->node.c_str());
        }
        for (const std::wstring& path : paths) {
            entries.push_back(HidInterfaceEntry{path, kHidInterfaceClassGuid, kInterfaceActive});
        }
        // An empty list is remembered as well, and it replaces any earlier paths for the node.
        memory_->Remember(info->node, std::move(paths));
    }

    const LinuxHidConfig config_;
    const std::shared_ptr<NodePathMemory> memory_ = std::make_shared<NodePathMemory>();
};

}  // namespace

std::string LinuxHidConfig::SocketFolder() const {
    return socketFolder.empty() ? VhidRoot() + "/" + sockhid::kHidFolder : socketFolder;
}

std::unique_ptr<IHidPlatform> CreateLinuxHidPlatform(LinuxHidConfig config) {
    return std::make_unique<LinuxHidPlatform>(std::move(config));
}

std::unique_ptr<IHidPlatform> CreateLinuxHidPlatform() {
    return CreateLinuxHidPlatform(LinuxHidConfig{});
}

}  // namespace platform
