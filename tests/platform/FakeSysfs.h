/*
 * Lays out, in a temporary root, the sysfs and /dev files a hidraw scan reads for one node,
 * following the kernel's folder shape. FakeHidraw supplies the node's number, bus, ids, interface
 * data, bcdDevice and report descriptor, with defaults for a single-interface USB boot keyboard.
 * AddFakeHidraw writes the HID folder's uevent and report_descriptor for any bus, and the USB
 * attribute files only for bus 0x03. It then links class/hidraw/hidrawN/device to the HID folder
 * and creates an empty /dev/hidrawN file. Each call adds one node, so distinct numbers are needed
 * for several nodes under one root.
 */
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "SampleDescriptors.h"

namespace testing_support {

// One hidraw node of a fake sysfs tree.
struct FakeHidraw {
    // The number names hidrawN, the USB device folder "1-(N+1)" and the HID folder's instance N+1.
    int number = 0;
    uint16_t bus = 0x03;
    uint16_t vendorId = 0x1A2C;
    uint16_t productId = 0x0E24;
    // When this is unset, the interface folder still ends in ":1.0", but no bInterfaceNumber file
    // is written.
    std::optional<int> interfaceNumber;  // USB only: the interface folder's bInterfaceNumber
    int interfaceCount = 1;              // USB only: the device folder's bNumInterfaces
    uint16_t bcdDevice = 0x0102;
    Bytes descriptor = kBootKeyboard;
};

// Builds the parts of /sys and /dev the hidraw walk reads, laid out like the kernel's:
//   class/hidraw/hidrawN/device -> devices/.../<usb dev>/<usb dev>:1.I/BBBB:VVVV:PPPP.NNNN
inline void AddFakeHidraw(const std::string& sysRoot, const std::string& devRoot,
                          const FakeHidraw& node) {
    namespace fs = std::filesystem;
    const auto write = [](const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    };
    char hidName[32];
    std::snprintf(hidName, sizeof hidName, "%04X:%04X:%04X.%04X", node.bus, node.vendorId,
                  node.productId, node.number + 1);
    const std::string usbDevice = "1-" + std::to_string(node.number + 1);
    // Any bus other than 0x03 is placed under devices/virtual/other and gets no USB attribute
    // files.
    const fs::path device = node.bus == 0x03 ? fs::path(sysRoot) / "devices/usb1" / usbDevice
                                             : fs::path(sysRoot) / "devices/virtual/other";
    const fs::path interface =
        device / (usbDevice + ":1." + std::to_string(node.interfaceNumber.value_or(0)));
    const fs::path hid = interface / hidName;
    fs::create_directories(hid);
    char uevent[96];
    std::snprintf(uevent, sizeof uevent, "DRIVER=hid-generic\nHID_ID=%04X:%08X:%08X\nHID_NAME=x\n",
                  node.bus, node.vendorId, node.productId);
    write(hid / "uevent", uevent);
    write(hid / "report_descriptor", std::string(node.descriptor.begin(), node.descriptor.end()));
    if (node.bus == 0x03) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02x\n", node.interfaceNumber.value_or(0));
        if (node.interfaceNumber) {
            write(interface / "bInterfaceNumber", hex);
        }
        write(device / "bNumInterfaces",
              (node.interfaceCount < 10 ? " " : "") + std::to_string(node.interfaceCount) + "\n");
        std::snprintf(hex, sizeof hex, "%04x\n", node.bcdDevice);
        write(device / "bcdDevice", hex);
    }
    const std::string name = "hidraw" + std::to_string(node.number);
    const fs::path classDir = fs::path(sysRoot) / "class/hidraw" / name;
    fs::create_directories(classDir);
    // The link target is the absolute HID folder path, so following class/hidraw/hidrawN/device
    // reaches uevent and report_descriptor.
    fs::create_directory_symlink(hid, classDir / "device");
    fs::create_directories(devRoot);
    // An empty file at devRoot/hidrawN gives the scan a node path to name.
    write(fs::path(devRoot) / name, "");
}

}  // namespace testing_support
