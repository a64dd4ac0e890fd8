// The built program against the simulated keyboard, each as its own process: what the
// keyboard receives at start, a missing keyboard, and the keyboard or other devices coming
// and going.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ProgramRun.h"
#include "driver/core/Descriptors.h"
#include "platform/SocketHidServer.h"

namespace blackbox {
namespace {

constexpr const char* kVersionQuery = "07 f1 00 00 00 00 00 00";
constexpr const char* kDefaultSideReport = "07 ff ff 20 00 00 40 00";

// A device of its own beside the simulator's, answering nothing.
class QuietDevice : public platform::ISocketHidBehaviour {
public:
    int OnSetFeature(const std::vector<uint8_t>&) override { return EPIPE; }
    int OnGetFeature(uint8_t, uint16_t, std::vector<uint8_t>&) override { return EPIPE; }
    int OnWrite(const std::vector<uint8_t>&) override { return EPIPE; }
};

std::unique_ptr<platform::SocketHidServer> OfferDevice(const ProgramRun& run, const char* name,
                                                       uint16_t vendor, uint8_t interfaceNumber,
                                                       QuietDevice& behaviour) {
    platform::SocketHidIdentity identity;
    identity.vendorId = vendor;
    identity.productId = 0x0E24;
    identity.hasInterfaceNumber = true;
    identity.interfaceNumber = interfaceNumber;
    identity.interfaceCount = 2;
    identity.reportDescriptor = drivercore::ControlInterfaceDescriptor(2);
    auto server = std::make_unique<platform::SocketHidServer>(run.root() + "/hid/" + name, identity,
                                                              behaviour);
    return server->Start() ? std::move(server) : nullptr;
}

// How many times the filter driver was given the list of diverted keys: once at start, and
// again on every connection the program opens to it.
std::size_t DivertedListsSent(const ProgramRun& run) {
    const auto records = run.FilterRecords();
    return std::count_if(records.begin(), records.end(), [](const std::string& line) {
        return line.find("\"code\":\"0x22a000\"") != std::string::npos;
    });
}

TEST(ProgramTest, WithoutKeyboardWarnsStartsNoWorkerAndEnds) {
    ProgramRun run;
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.Control("unplug"));
    ASSERT_TRUE(run.StartProgram());
    const auto exitCode = run.WaitProgramExit();
    ASSERT_TRUE(exitCode.has_value()) << run.ProgramErrors();
    EXPECT_NE(run.ProgramErrors().find("Warning: Please insert USB device!\n"), std::string::npos)
        << run.ProgramErrors();
    EXPECT_TRUE(run.KeyboardRecords().empty());
    // No filter channel was started: the driver never heard of the program.
    EXPECT_TRUE(run.FilterRecords().empty());
}

// The start with the desktop session: nobody asked for it at that moment, so a keyboard that is
// not plugged in ends it with no message (traced only), as the keyboard's removal does.
TEST(ProgramTest, StartAtLoginWithoutKeyboardEndsWithoutAMessage) {
    ProgramRun run;
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.Control("unplug"));
    const ProgramRun::CommandRun login = run.RunCommand({"--autostart"});
    EXPECT_EQ(login.exitCode, 1) << login.err;
    EXPECT_EQ(login.err.find("Please insert USB device"), std::string::npos) << login.err;
    EXPECT_NE(login.err.find("the keyboard is not plugged in; ending without a message"),
              std::string::npos)
        << login.err;
    EXPECT_TRUE(run.FilterRecords().empty());
}

// Beside a running instance, a start at login ends at once and leaves its window hidden; a start
// by hand still shows it.
TEST(ProgramTest, StartAtLoginLeavesTheRunningInstanceAlone) {
    ProgramRun run;
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(WaitFor([&] { return StartedUp(run); })) << run.ProgramErrors();
    const ProgramRun::CommandRun login = run.RunCommand({"--autostart"});
    EXPECT_EQ(login.exitCode, 0) << login.err;
    EXPECT_NE(login.err.find("already running; the start at login leaves it be"), std::string::npos)
        << login.err;
    const ProgramRun::CommandRun byHand = run.RunCommand({"-hid"});
    EXPECT_EQ(byHand.exitCode, 0) << byHand.err;
    ASSERT_TRUE(WaitFor([&] {
        return run.ProgramErrors().find("another start asked for the window") != std::string::npos;
    }));
    const std::string errors = run.ProgramErrors();
    EXPECT_EQ(errors.find("another start asked for the window"),
              errors.rfind("another start asked for the window"))
        << errors;
}

TEST(ProgramTest, StartSendsTheVersionQueryTheLightingAndTheDelayedReport) {
    ProgramRun run;
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(WaitFor([&] { return StartedUp(run); })) << run.ProgramErrors();
    const std::vector<KeyboardRecord> records = run.KeyboardRecords();
    ASSERT_GE(records.size(), 5u);
    EXPECT_EQ(records[0].request, "set_feature");
    EXPECT_EQ(records[0].bytes, kVersionQuery);
    EXPECT_EQ(records[1].request, "get_feature");
    const std::vector<KeyboardRecord> sets = SetFeatures(records);
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[1].bytes, "07 ff ff 00 05 02 00 00");
    EXPECT_EQ(sets[2].bytes, kDefaultSideReport);
    EXPECT_EQ(sets[3].bytes, "07 ff ff 00 05 02 00 00");
    // Paced, and the delayed report about two seconds after it was posted (the clocks of the
    // two processes round to whole milliseconds).
    EXPECT_GE(sets[2].t - sets[1].t, 99);
    EXPECT_GE(sets[3].t - sets[2].t, 1999);
    const std::string effects = run.ReadDataFile("ledeffect.xml");
    EXPECT_NE(effects.find("sel=\"0\""), std::string::npos) << effects;
    EXPECT_NE(run.ReadDataFile("sidemodel.xml").find("sel=\"0\""), std::string::npos);
}

TEST(ProgramTest, DelayedReportKeepsTheStoredByteOrder) {
    ProgramRun run;
    std::string items;
    items += "\t<item speed=\"1\" brightness=\"3\" deriction=\"1\" selection=\"2\"/>\n";
    for (int i = 1; i < 22; ++i) {
        items += "\t<item speed=\"2\" brightness=\"5\" deriction=\"0\" selection=\"1\"/>\n";
    }
    ASSERT_TRUE(run.WriteDataFile(
        "ledeffect.xml", "<?xml version=\"1.0\"?>\n<effect sel=\"0\">\n" + items + "</effect>\n"));
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(WaitFor([&] { return StartedUp(run); })) << run.ProgramErrors();
    const std::vector<KeyboardRecord> sets = SetFeatures(run.KeyboardRecords());
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[1].bytes, "07 ff ff 00 03 01 01 01");  // origin mapped, then direction
    EXPECT_EQ(sets[3].bytes, "07 ff ff 00 03 01 01 02");  // direction, then origin as stored
}

TEST(ProgramTest, UnpluggingTheKeyboardEndsTheProgram) {
    ProgramRun run;
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(WaitFor([&] { return StartedUp(run); })) << run.ProgramErrors();
    ASSERT_TRUE(run.Control("unplug"));
    const auto exitCode = run.WaitProgramExit();
    ASSERT_TRUE(exitCode.has_value()) << run.ProgramErrors();
    EXPECT_EQ(*exitCode, 1);
}

TEST(ProgramTest, OtherDevicesComingAndGoingLeaveTheKeyboardAlone) {
    ProgramRun run;
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(WaitFor([&] { return StartedUp(run); })) << run.ProgramErrors();
    ASSERT_TRUE(WaitFor([&] { return DivertedListsSent(run) > 0; }));
    const std::size_t reports = run.KeyboardRecords().size();
    const std::size_t lists = DivertedListsSent(run);

    // Another vendor's device: only the filter device is opened again.
    QuietDevice quiet;
    auto other = OfferDevice(run, "other.sock", 0x046D, 1, quiet);
    ASSERT_TRUE(other);
    EXPECT_TRUE(WaitFor([&] { return DivertedListsSent(run) > lists; }));
    // Another interface of the keyboard comes and goes: the program goes on.
    auto sibling = OfferDevice(run, "keyboard-if0-extra.sock", 0x1A2C, 0, quiet);
    ASSERT_TRUE(sibling);
    sibling->Stop();
    other->Stop();
    EXPECT_TRUE(run.ProgramRunning());
    EXPECT_EQ(run.KeyboardRecords().size(), reports);
    ASSERT_TRUE(run.Control("unplug"));
    EXPECT_TRUE(run.WaitProgramExit().has_value());
}

}  // namespace
}  // namespace blackbox
