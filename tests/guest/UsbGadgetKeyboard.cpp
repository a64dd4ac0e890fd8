/*
 * Builds a two-function USB HID gadget in configfs, binds it to a device controller, and talks to
 * the host through the function drivers' character devices. Build creates the gadget folders and
 * attributes, and AddFunction records each function name in functions_. Plug binds the gadget by
 * writing a controller name to UDC, then opens one node per function, paired by index so that the
 * first function feeds keys_ and the second control_. Unplug closes both descriptors before
 * unbinding, and Tear undoes Build in reverse. Setup steps report success as "" and failure as a
 * message.
 */
#include "UsbGadgetKeyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "GuestSupport.h"
#include "SampleDescriptors.h"

namespace guest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGadgets = "/sys/kernel/config/usb_gadget";
constexpr const char* kControllers = "/sys/class/udc";
constexpr int kReportLength = 8;  // the longest report of either interface, id included
// How long Send waits, on each attempt, for the host to take the previous report before giving up.
constexpr int kSendLimitMs = 2000;

// Reads errno when called, so it must come straight after the failing call, before anything else
// can change errno.
std::string Failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// A configfs attribute takes its whole value in one write.
std::string WriteAttribute(const std::string& path, const void* data, std::size_t size) {
    platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return Failure("cannot open", path);
    }
    // A short write counts as a failure because the attribute must get its whole value at once.
    if (::write(fd.get(), data, size) != static_cast<ssize_t>(size)) {
        return Failure("cannot write", path);
    }
    return "";
}

std::string WriteText(const std::string& path, const std::string& text) {
    return WriteAttribute(path, text.data(), text.size());
}

std::string MakeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0755) == 0 ? "" : Failure("cannot make", path);
}

std::string Hex(uint16_t value) {
    // Eight bytes hold the longest result plus its terminator: 0x215 gives "0x0215", and 0xffff
    // gives "0xffff".
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

// What the first failed step says; "" when every step succeeded. The steps run in order.
std::string FirstFailure(std::initializer_list<std::string> steps) {
    for (const std::string& step : steps) {
        if (!step.empty()) {
            return step;
        }
    }
    return "";
}

// The character device of a bound function: /dev/hidg<minor>, minor from its "dev" file.
std::string FunctionNode(const std::string& function) {
    std::ifstream stream(function + "/dev");
    unsigned major = 0;
    unsigned minor = 0;
    char colon = 0;
    // The file holds "major:minor"; "240:1", for example, yields /dev/hidg1. Anything else yields
    // "", and OpenFunctionNodes then cannot open it.
    if (!(stream >> major >> colon >> minor) || colon != ':') {
        return "";
    }
    return "/dev/hidg" + std::to_string(minor);
}

std::string FirstController() {
    std::error_code error;
    // Takes the first entry the iteration yields. Its order is unspecified. A missing folder sets
    // error and leaves the loop empty.
    for (const auto& entry : fs::directory_iterator(kControllers, error)) {
        return entry.path().filename().string();
    }
    return "";
}

}  // namespace

UsbGadgetKeyboard::~UsbGadgetKeyboard() {
    Tear();
}

std::string UsbGadgetKeyboard::Build(const GadgetIdentity& identity) {
    if (::access(kGadgets, F_OK) != 0) {
        return Failure("no gadget configuration folder (configfs, libcomposite)", kGadgets);
    }
    const std::string root = std::string(kGadgets) + "/vhk";
    if (std::string failure = MakeFolder(root); !failure.empty()) {
        return failure;
    }
    // root_ is set only once the folder exists, so Tear never removes a gadget this object did not
    // make.
    root_ = root;
    const std::string strings = root + "/strings/0x409";
    const std::string config = root + "/configs/c.1";
    // The braced list evaluates every step left to right before FirstFailure runs, so later steps
    // are still attempted after one fails; only the first message is returned.
    return FirstFailure({
        WriteText(root + "/idVendor", Hex(identity.vendorId)),
        WriteText(root + "/idProduct", Hex(identity.productId)),
        WriteText(root + "/bcdDevice", Hex(identity.version)),
        WriteText(root + "/bcdUSB", "0x0200"),
        MakeFolder(strings),
        WriteText(strings + "/manufacturer", "vhk"),
        WriteText(strings + "/product", "test gadget keyboard"),
        WriteText(strings + "/serialnumber", "0001"),
        MakeFolder(config),
        MakeFolder(config + "/strings/0x409"),
        WriteText(config + "/strings/0x409/configuration", "keyboard"),
        WriteText(config + "/MaxPower", "100"),
        // Interfaces are numbered in the order the functions join the configuration.
        AddFunction("hid.usb0", testing_support::kBootKeyboard, true),
        AddFunction("hid.usb1", testing_support::kVendorControl, false),
    });
}

std::string UsbGadgetKeyboard::AddFunction(const std::string& name,
                                           const std::vector<uint8_t>& descriptor, bool keyboard) {
    const std::string function = root_ + "/functions/" + name;
    if (std::string failure = MakeFolder(function); !failure.empty()) {
        return failure;
    }
    // The name is recorded as soon as its folder exists, so Tear removes it even when a later step
    // of this function fails.
    functions_.push_back(name);
    // Linking the function into c.1 is what joins it to the configuration.
    const std::string link = root_ + "/configs/c.1/" + name;
    return FirstFailure({
        WriteText(function + "/subclass", keyboard ? "1" : "0"),
        WriteText(function + "/protocol", keyboard ? "1" : "0"),
        WriteText(function + "/report_length", std::to_string(kReportLength)),
        // Without an interrupt OUT endpoint the host sends feature and output reports as
        // SET_REPORT, and f_hid hands them to the reader of its character device.
        keyboard ? "" : WriteText(function + "/no_out_endpoint", "1"),
        WriteAttribute(function + "/report_desc", descriptor.data(), descriptor.size()),
        ::symlink(function.c_str(), link.c_str()) == 0 ? "" : Failure("cannot link", link),
    });
}

std::string UsbGadgetKeyboard::Plug() {
    const std::string controller = FirstController();
    if (controller.empty()) {
        return std::string("no USB device controller in ") + kControllers + " (dummy_hcd)";
    }
    // Writing a controller name to UDC binds the gadget, and the host then enumerates it.
    if (std::string failure = WriteText(root_ + "/UDC", controller); !failure.empty()) {
        return failure;
    }
    return OpenFunctionNodes();
}

std::string UsbGadgetKeyboard::OpenFunctionNodes() {
    // Paired by index with functions_: hid.usb0 feeds keys_ and hid.usb1 feeds control_.
    std::vector<platform::UniqueFd*> fds{&keys_, &control_};
    for (std::size_t i = 0; i < functions_.size() && i < fds.size(); ++i) {
        const std::string node = FunctionNode(root_ + "/functions/" + functions_[i]);
        // The node is named once, before waiting. An empty name never satisfies the wait, and the
        // open below then fails with the function's name in the message.
        WaitUntil([&] { return !node.empty() && ::access(node.c_str(), F_OK) == 0; });
        // Non-blocking, so Send and NextControlReport wait through poll with their own time
        // limits.
        fds[i]->Reset(::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        if (!fds[i]->valid()) {
            return Failure("cannot open", node.empty() ? functions_[i] : node);
        }
    }
    return "";
}

std::string UsbGadgetKeyboard::Unplug() {
    // The function's device node goes with the binding; nothing of ours stays open on it.
    keys_.Reset();
    control_.Reset();
    // A newline in UDC unbinds the gadget, which the host sees as an unplug.
    return WriteText(root_ + "/UDC", "\n");
}

// The results of unlink and rmdir are ignored. A second call returns at once because root_ is
// cleared at the end.
void UsbGadgetKeyboard::Tear() {
    if (root_.empty()) {
        return;
    }
    Unplug();
    // Removes links first, then the configuration's strings and folder, then the function folders,
    // the gadget's strings and the root, the reverse of creation.
    const std::string config = root_ + "/configs/c.1";
    for (const std::string& name : functions_) {
        ::unlink((config + "/" + name).c_str());
    }
    ::rmdir((config + "/strings/0x409").c_str());
    ::rmdir(config.c_str());
    for (const std::string& name : functions_) {
        ::rmdir((root_ + "/functions/" + name).c_str());
    }
    ::rmdir((root_ + "/strings/0x409").c_str());
    ::rmdir(root_.c_str());
    functions_.clear();
    root_.clear();
}

bool UsbGadgetKeyboard::TapConsumer(uint16_t usage) {
    // The report is id 1 followed by the usage low byte first: 0xE9 becomes {1, 0xE9, 0x00}. The
    // all-zero usage then releases it.
    return Send(control_, {1, static_cast<uint8_t>(usage), static_cast<uint8_t>(usage >> 8)}) &&
           Send(control_, {1, 0, 0});
}

// f_hid takes one report at a time: a write waits until the host has read the one before.
bool UsbGadgetKeyboard::Send(const platform::UniqueFd& fd, const std::vector<uint8_t>& report) {
    pollfd entry{fd.get(), POLLOUT, 0};
    while (::write(fd.get(), report.data(), report.size()) < 0) {
        // Only EAGAIN or EINTR lead to waiting for writability and retrying. Any other error, a
        // poll timeout or a poll failure returns false.
        if ((errno != EAGAIN && errno != EINTR) || ::poll(&entry, 1, kSendLimitMs) <= 0) {
            return false;
        }
    }
    return true;
}

std::optional<std::vector<uint8_t>> UsbGadgetKeyboard::NextControlReport(
    std::chrono::milliseconds limit) {
    pollfd entry{control_.get(), POLLIN, 0};
    // Returns nothing on timeout or poll error, which callers compare against an expected report.
    if (::poll(&entry, 1, static_cast<int>(limit.count())) <= 0) {
        return std::nullopt;
    }
    // Reads into 256 bytes and shrinks to the length read; a zero-length read yields an empty
    // report.
    std::vector<uint8_t> report(256);
    const ssize_t length = ::read(control_.get(), report.data(), report.size());
    if (length < 0) {
        return std::nullopt;
    }
    report.resize(static_cast<std::size_t>(length));
    return report;
}

}  // namespace guest
