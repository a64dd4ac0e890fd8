/*
 * Tests the Linux HID platform on a fake sysfs and dev tree, and on socket HID servers in a socket
 * folder, all in a temporary directory with udev watching off. ListInterfaces must give one path
 * per top-level collection, shaped as \\?\hid#ids#location plus the HID interface GUID. Hidraw
 * nodes are listed by node number, with socket devices after them. Open turns such a path back
 * into a handle, and must refuse one whose node, socket, collection, vendor or product no longer
 * matches. Handles are then driven through attributes, caps, feature reports and writes. This
 * includes devices that stall, vanish, answer nonsense or stop replying.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ControlCollectionChecks.h"
#include "FakeSocketDevice.h"
#include "FakeSysfs.h"
#include "SampleDescriptors.h"
#include "TempDir.h"
#include "platform/FrameCodec.h"
#include "platform/HidPlatform.h"
#include "platform/SocketHidProtocol.h"
#include "platform/SocketHidServer.h"
#include "platform/linux/LinuxHidPlatform.h"
#include "platform/linux/UnixSocket.h"

namespace {

using platform::HidAttributes;
using platform::HidCaps;
using testing_support::FakeHidraw;
using testing_support::kEffectReport;
using testing_support::kResetReport;
using testing_support::TempDir;

// The access flags of a shared read-write open; the open tests also try mode 0.
constexpr uint32_t kReadWrite =
    platform::kGenericRead | platform::kGenericWrite | platform::kShareRead | platform::kShareWrite;
const std::wstring kGuid = L"#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// Widens each byte to one wide character, which keeps ASCII paths as they are.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// `interfaceCount` above one adds an mi_ part to the path, numbered by `interfaceNumber`, as the
// listing test expects. Nodes given no ids list as vid_1a2c&pid_0e24.
FakeHidraw UsbNode(int number, std::optional<int> interfaceNumber, int interfaceCount,
                   const testing_support::Bytes& descriptor = testing_support::kBootKeyboard) {
    FakeHidraw node;
    node.number = number;
    node.interfaceNumber = interfaceNumber;
    node.interfaceCount = interfaceCount;
    node.descriptor = descriptor;
    return node;
}

class LinuxHidPlatformTest : public ::testing::Test {
protected:
    LinuxHidPlatformTest() {
        // The socket folder must exist before the platform is built; the hidraw folders are left
        // to the tests that add nodes.
        std::filesystem::create_directories(socketFolder_);
        platform::LinuxHidConfig config;
        config.hidraw = {sys_, dev_};
        config.socketFolder = socketFolder_;
        config.watchUdev = false;
        platform_ = platform::CreateLinuxHidPlatform(config);
    }

    std::vector<std::wstring> ListedPaths() {
        std::vector<std::wstring> paths;
        const auto entries = platform_->ListInterfaces();
        EXPECT_TRUE(entries);
        // value_or keeps the test going after a failed listing, giving an empty list to the
        // comparison that follows.
        for (const auto& entry : entries.value_or(std::vector<platform::HidInterfaceEntry>{})) {
            EXPECT_EQ(entry.interfaceClassGuid, platform::kHidInterfaceClassGuid);
            paths.push_back(entry.path);
        }
        return paths;
    }

    // The location is the dev folder plus /hidraw and the node number; node 10, for example, gives
    // .../dev/hidraw10.
    std::wstring HidrawPath(const std::wstring& ids, int number) {
        return L"\\\\?\\hid#" + ids + L"#" + Wide(dev_) + L"/hidraw" + std::to_wstring(number) +
               kGuid;
    }

    TempDir dir_;
    const std::string sys_ = dir_ / "sys";
    const std::string dev_ = dir_ / "dev";
    const std::string socketFolder_ = dir_ / "vhid/hid";
    std::unique_ptr<platform::IHidPlatform> platform_;
};

TEST_F(LinuxHidPlatformTest, ListsNothingWithoutHidrawOrSockets) {
    const auto entries = platform_->ListInterfaces();
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
}

TEST_F(LinuxHidPlatformTest, WalksSysfsIntoOnePathPerCollection) {
    using testing_support::kCompositeKeyboard;
    using testing_support::kVendorControl;
    // The expected order below is numeric: 0, 1, 2, then 10. By the text of the names, hidraw10
    // would sort before hidraw2.
    const FakeHidraw nodes[] = {
        UsbNode(10, 0, 1, kCompositeKeyboard),     UsbNode(0, 0, 2),
        UsbNode(1, 1, 2, kVendorControl),          UsbNode(2, std::nullopt, 1),
        UsbNode(3, std::nullopt, 1, {0xA1, 0x01}),  // never closed: no usable collection
    };
    // Copied by value, so node 2 can take another bus and other ids without changing the array.
    for (FakeHidraw node : nodes) {
        if (node.number == 2) {  // a Bluetooth keyboard
            node.bus = 0x05;
            node.vendorId = 0x046D;
            node.productId = 0xB33D;
        }
        testing_support::AddFakeHidraw(sys_, dev_, node);
    }
    // A node whose HID device link is missing is skipped.
    std::filesystem::create_directories(sys_ + "/class/hidraw/hidraw4");
    // A node with a single collection gets no col part. kVendorControl gives col01 and col02, and
    // kCompositeKeyboard gives col01 to col03. Node 2's bus shows as a bus_0005 prefix. Node 3 and
    // hidraw4 give no path at all.
    const std::vector<std::wstring> expected = {
        HidrawPath(L"vid_1a2c&pid_0e24&mi_00", 0),
        HidrawPath(L"vid_1a2c&pid_0e24&mi_01&col01", 1),
        HidrawPath(L"vid_1a2c&pid_0e24&mi_01&col02", 1),
        HidrawPath(L"bus_0005&vid_046d&pid_b33d", 2),
        HidrawPath(L"vid_1a2c&pid_0e24&col01", 10),
        HidrawPath(L"vid_1a2c&pid_0e24&col02", 10),
        HidrawPath(L"vid_1a2c&pid_0e24&col03", 10),
    };
    EXPECT_EQ(ListedPaths(), expected);
}

TEST_F(LinuxHidPlatformTest, OpensACollectionForAttributesAndCaps) {
    FakeHidraw node = UsbNode(1, 1, 2, testing_support::kVendorControl);
    node.bcdDevice = 0x0305;
    testing_support::AddFakeHidraw(sys_, dev_, node);
    const auto paths = ListedPaths();
    ASSERT_EQ(paths.size(), 2u);
    // Mode 0 and a read-write open must give the same attributes and caps. paths[1] is the second
    // collection, the 0xFF00 one.
    for (const uint32_t mode : {0u, kReadWrite}) {
        const auto handle = platform_->Open(paths[1], mode);
        ASSERT_TRUE(handle) << mode;
        HidAttributes attributes;
        ASSERT_TRUE(handle->GetAttributes(attributes));
        EXPECT_EQ(attributes.vendorId, 0x1A2C);
        EXPECT_EQ(attributes.productId, 0x0E24);
        // bcdDevice 0x0305 comes back unchanged as the version number.
        EXPECT_EQ(attributes.versionNumber, 0x0305);
        HidCaps caps;
        ASSERT_TRUE(handle->GetCaps(caps));
        EXPECT_EQ(caps.usagePage, 0xFF00);
        EXPECT_EQ(caps.usage, 0x01);
        EXPECT_EQ(caps.featureReportByteLength, 8);
        EXPECT_EQ(caps.outputReportByteLength, 8);
    }
    // The fake node is a plain file: feature requests reach the kernel and fail there.
    const auto handle = platform_->Open(paths[1], kReadWrite);
    uint8_t report[8] = {7};
    EXPECT_FALSE(handle->GetFeature(report, sizeof report));
    EXPECT_FALSE(handle->SetFeature(report, sizeof report));
    // A null buffer is expected to fail as well.
    EXPECT_FALSE(handle->GetFeature(nullptr, 8));
}

TEST_F(LinuxHidPlatformTest, RefusesPathsItCannotOpen) {
    testing_support::AddFakeHidraw(sys_, dev_, UsbNode(0, 0, 1));
    std::ofstream(dir_ / "elsewhere") << "";
    // Each path is malformed or names a collection or node that does not exist. Others point
    // outside the dev folder, directly or through "..", or name a socket with no server.
    const std::wstring cases[] = {
        L"",
        L"not a path at all",
        HidrawPath(L"vid_1a2c&pid_0e24&col02", 0),  // the node has one collection only
        HidrawPath(L"vid_1a2c&pid_0e24", 5),        // no such node
        L"\\\\?\\hid#vid_1a2c&pid_0e24#" + Wide(dir_ / "elsewhere") + kGuid,
        L"\\\\?\\hid#vid_1a2c&pid_0e24#" + Wide(dev_) + L"/../elsewhere" + kGuid,
        L"\\\\?\\hid#vid_1a2c&pid_0e24#" + Wide(dev_) + L"/hidraw0/.." + kGuid,
        L"\\\\?\\hid#vid_1a2c&pid_0e24#sock:" + Wide(socketFolder_) + L"/none.sock" + kGuid,
    };
    for (const std::wstring& path : cases) {
        EXPECT_FALSE(platform_->Open(path, kReadWrite)) << std::string(path.begin(), path.end());
    }
    // Sysfs still lists hidraw0 after its dev node is removed, so the open must fail on the
    // missing node itself.
    std::filesystem::remove(dev_ + "/hidraw0");  // unplugged: the node went first
    EXPECT_FALSE(platform_->Open(HidrawPath(L"vid_1a2c&pid_0e24", 0), 0));
}

// A socket HID device that the test starts beside the fake sysfs tree.
class SocketDeviceTest : public LinuxHidPlatformTest {
protected:
    // Collection two on interface two of SampleIdentity, the handle that
    // ExpectControlCollectionWorks drives.
    std::wstring ControlPath() const {
        return L"\\\\?\\hid#vid_1a2c&pid_0e24&mi_02&col02#sock:" + Wide(socketPath_) + kGuid;
    }

    std::string socketPath_ = socketFolder_ + "/kbd.sock";
    testing_support::FakeSocketDevice device_;
    // Declared after device_, so the device exists when the server is built and outlives it.
    platform::SocketHidServer server_{socketPath_, testing_support::SampleIdentity(), device_};
};

TEST_F(SocketDeviceTest, ListsSocketDevicesAfterHidrawNodes) {
    testing_support::AddFakeHidraw(sys_, dev_, UsbNode(0, 0, 1));
    ASSERT_TRUE(server_.Start());
    // Neither a stale socket nor a file of another name is a device.
    { platform::ListenUnixSocket(socketFolder_ + "/stale.sock"); }
    std::ofstream(socketFolder_ + "/notes.txt") << "x";
    // The hidraw node comes first, then the socket device's two collections on interface 2.
    const std::vector<std::wstring> expected = {
        HidrawPath(L"vid_1a2c&pid_0e24", 0),
        L"\\\\?\\hid#vid_1a2c&pid_0e24&mi_02&col01#sock:" + Wide(socketPath_) + kGuid,
        ControlPath(),
    };
    EXPECT_EQ(ListedPaths(), expected);
}

// A node number or socket name is reused by whatever comes next: a path remembered from an
// earlier listing must not open a device of another vendor or product.
TEST_F(SocketDeviceTest, OpensANodeOnlyUnderItsOwnVendorAndProduct) {
    testing_support::AddFakeHidraw(sys_, dev_, UsbNode(0, 0, 1));
    ASSERT_TRUE(server_.Start());
    const std::wstring socket = L"#sock:" + Wide(socketPath_) + kGuid;
    // The capitals row shows ids matched without regard to case. A different vendor or product on
    // the same node or socket must fail in both access modes.
    const struct {
        const char* name;
        std::wstring path;
        bool opens;
    } cases[] = {
        {"hidraw as listed", HidrawPath(L"vid_1a2c&pid_0e24", 0), true},
        {"hidraw in capitals", HidrawPath(L"VID_1A2C&PID_0E24", 0), true},
        {"hidraw now another vendor's", HidrawPath(L"vid_046d&pid_0e24", 0), false},
        {"hidraw now another product's", HidrawPath(L"vid_1a2c&pid_c52b", 0), false},
        {"socket as listed", L"\\\\?\\hid#vid_1a2c&pid_0e24&mi_02&col02" + socket, true},
        {"socket now another vendor's", L"\\\\?\\hid#vid_046d&pid_0e24&mi_02&col02" + socket,
         false},
        {"socket now another product's", L"\\\\?\\hid#vid_1a2c&pid_0e25&mi_02&col02" + socket,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const uint32_t mode : {0u, kReadWrite}) {
            // Comparing with nullptr turns the handle into a bool to set against `opens`.
            EXPECT_EQ(platform_->Open(c.path, mode) != nullptr, c.opens) << mode;
        }
    }
}

TEST_F(SocketDeviceTest, ExchangesReportsWithTheDevice) {
    ASSERT_TRUE(server_.Start());
    const auto handle = platform_->Open(ControlPath(), kReadWrite);
    ASSERT_TRUE(handle);
    HidAttributes attributes;
    ASSERT_TRUE(handle->GetAttributes(attributes));
    EXPECT_EQ(attributes.versionNumber, 0x0210);
    testing_support::ExpectControlCollectionWorks(*handle);
    uint8_t unknown[8] = {9, 0xAA};
    // Report id 9 in the first byte is expected to fail.
    EXPECT_FALSE(handle->GetFeature(unknown, sizeof unknown));
    // Over all the calls above, exactly one write reached the device, holding kResetReport's 8
    // bytes.
    ASSERT_EQ(device_.writes().size(), 1u);
    EXPECT_EQ(device_.writes()[0], std::vector<uint8_t>(kResetReport, kResetReport + 8));

    // From here on, the device answers each request with EPIPE.
    device_.SetStatus(EPIPE);  // the device stalls what it is sent
    EXPECT_FALSE(handle->SetFeature(kEffectReport, sizeof kEffectReport));
    EXPECT_EQ(handle->Write(kResetReport, sizeof kResetReport, 3000), -1);
    HidCaps caps;
    // The handle still answers GetCaps after the refusals. After a lost server, as in
    // EveryCallFailsOnceTheDeviceIsGone, it does not.
    EXPECT_TRUE(handle->GetCaps(caps));  // a refusal is not an unplug
}

// Answers every connection with the same bytes and hangs up: a broken or hostile device.
class NonsenseDevice {
public:
    NonsenseDevice(const std::string& path, std::vector<uint8_t> answer)
        : path_(path), listener_(platform::ListenUnixSocket(path)), answer_(std::move(answer)) {
        thread_ = std::thread([this] { Serve(); });
    }
    // Stops the loop and waits for the thread. It then removes the socket file so the next case
    // can listen on the same path.
    ~NonsenseDevice() {
        stop_ = true;
        thread_.join();
        ::unlink(path_.c_str());
    }
    bool listening() const { return listener_.valid(); }

private:
    void Serve() {
        while (!stop_) {
            // The 20 ms poll bounds how long the destructor waits for the loop to notice stop_.
            if (!platform::PollFor(listener_.get(), POLLIN, platform::Deadline::After(20))) {
                continue;
            }
            // client closes at the end of each pass, so every connection gets the answer and then
            // a hang-up.
            platform::UniqueFd client(::accept(listener_.get(), nullptr, nullptr));
            platform::SendAll(client.get(), answer_, platform::Deadline::After(1000));
        }
    }

    const std::string path_;
    platform::UniqueFd listener_;
    std::vector<uint8_t> answer_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(SocketDeviceTest, SkipsSocketDevicesThatAnswerNonsense) {
    const std::vector<uint8_t> cases[] = {
        {},                                                   // hangs up at once
        {0xFF, 0xFF, 0xFF, 0x7F, 0x02},                       // over-long frame
        platform::EncodeFrame({sockhid::kReply, 0}),          // not an information frame
        platform::EncodeFrame({sockhid::kInfo, 0x2C, 0x1A}),  // information cut short
        {0x10, 0x00, 0x00, 0x00, sockhid::kInfo},             // frame cut short
    };
    for (const auto& answer : cases) {
        // Each case gets its own device on the same path; both the listing and the open must skip
        // it.
        NonsenseDevice device(socketPath_, answer);
        ASSERT_TRUE(device.listening());
        EXPECT_TRUE(ListedPaths().empty());
        EXPECT_FALSE(platform_->Open(ControlPath(), kReadWrite));
    }
}

TEST_F(SocketDeviceTest, EveryCallFailsOnceTheDeviceIsGone) {
    ASSERT_TRUE(server_.Start());
    const auto handle = platform_->Open(ControlPath(), kReadWrite);
    ASSERT_TRUE(handle);
    // Stopping the server leaves the open handle with nothing on the other end.
    server_.Stop();
    const uint8_t report[8] = {7};
    uint8_t buffer[8] = {7};
    HidAttributes attributes;
    HidCaps caps;
    EXPECT_EQ(handle->Write(report, sizeof report, 3000), -1);
    EXPECT_FALSE(handle->SetFeature(report, sizeof report));
    EXPECT_FALSE(handle->GetFeature(buffer, sizeof buffer));
    EXPECT_FALSE(handle->GetAttributes(attributes));
    EXPECT_FALSE(handle->GetCaps(caps));
    EXPECT_FALSE(platform_->Open(ControlPath(), kReadWrite));
    EXPECT_TRUE(ListedPaths().empty());

    ASSERT_TRUE(server_.Start());  // plugged in again: a new open works, the old handle stays dead
    EXPECT_TRUE(platform_->Open(ControlPath(), kReadWrite));
    EXPECT_FALSE(handle->SetFeature(report, sizeof report));
}

// Holds every write until the test lets it go, like a device that stopped answering.
class StuckDevice : public testing_support::FakeSocketDevice {
public:
    // Holds the server's handling of a write until Release, then returns 0.
    int OnWrite(const std::vector<uint8_t>&) override {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return release_; });
        return 0;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

TEST_F(SocketDeviceTest, WriteGivesUpAtItsLimitAndTheConnectionEnds) {
    // Declared before the server, so it outlives the server that calls it.
    StuckDevice stuck;
    platform::SocketHidServer server(socketFolder_ + "/stuck.sock",
                                     testing_support::SampleIdentity(), stuck);
    ASSERT_TRUE(server.Start());
    const auto handle = platform_->Open(L"\\\\?\\hid#vid_1a2c&pid_0e24&mi_02&col02#sock:" +
                                            Wide(socketFolder_) + L"/stuck.sock" + kGuid,
                                        kReadWrite);
    ASSERT_TRUE(handle);
    const uint8_t report[8] = {7};
    // The 50 ms limit runs out while the device holds the write, so Write returns -1.
    EXPECT_EQ(handle->Write(report, sizeof report, 50), -1);
    stuck.Release();
    // The late reply must not be taken for the answer to a later request.
    EXPECT_FALSE(handle->SetFeature(report, sizeof report));
    server.Stop();
}

TEST_F(SocketDeviceTest, RequestsFromTwoThreadsEachGetTheirOwnReply) {
    ASSERT_TRUE(server_.Start());
    const auto handle = platform_->Open(ControlPath(), kReadWrite);
    ASSERT_TRUE(handle);
    const uint8_t effect[8] = {7, 1, 2, 3, 4, 5, 6, 7};
    // One set first, so the getter always reads back `effect`, whatever order the two threads'
    // calls take.
    ASSERT_TRUE(handle->SetFeature(effect, sizeof effect));
    std::atomic<int> failures{0};
    std::thread setter([&] {
        for (int i = 0; i < 200; ++i) {
            // A false result adds 1 to the atomic count; in the getter, a failed call or a
            // read-back mismatch counts once.
            failures += !handle->SetFeature(effect, sizeof effect);
        }
    });
    std::thread getter([&] {
        for (int i = 0; i < 200; ++i) {
            uint8_t read[8] = {7};
            failures +=
                !handle->GetFeature(read, sizeof read) ||
                std::vector<uint8_t>(read, read + 8) != std::vector<uint8_t>(effect, effect + 8);
        }
    });
    setter.join();
    getter.join();
    EXPECT_EQ(failures, 0);
}

}  // namespace
