/*
 * Tests the command-line parser, the request and answer wire formats, CarryOut against a real
 * ProfileStore, and PendingRequest reading over a socketpair. A final test runs a full exchange
 * between a first and a later SingleInstance on one folder. Each table row is named in its failure
 * message so a failing case can be found.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/InstanceCommands.h"
#include "app/PendingRequest.h"
#include "app/SingleInstance.h"
#include "fakes/TempFolder.h"
#include "platform/linux/UnixSocket.h"

namespace {

using Kind = ProgramCommand::Kind;

// The program name goes in as argv[0], as a real start would pass it.
ProgramCommand Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "vhidkey");
    return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// "-hid" in any case starts the program and ignores what follows it, while every long option must
// stand alone. A profile name that is missing, empty, looks like an option or contains ".." is
// bad. Only bad results carry a problem text.
TEST(ParseCommandLineTest, OptionsStandAloneAndStartLinesStayAsTheyWere) {
    const struct {
        std::vector<const char*> arguments;
        Kind kind;
        std::wstring profile;
    } rows[] = {
        {{}, Kind::kStart, L""},
        {{"-hid"}, Kind::kStart, L""},
        {{"-hid", "x"}, Kind::kStart, L""},
        {{"-HID"}, Kind::kStart, L""},
        {{"--help"}, Kind::kHelp, L""},
        {{"--version"}, Kind::kVersion, L""},
        {{"--list-profiles"}, Kind::kListProfiles, L""},
        {{"--autostart"}, Kind::kStartAtLogin, L""},
        {{"--autostart", "-hid"}, Kind::kBad, L""},
        {{"-hid", "--autostart"}, Kind::kBad, L""},
        {{"--profile", "Game 2"}, Kind::kSwitchProfile, L"Game 2"},
        {{"--profile=游戏"}, Kind::kSwitchProfile, L"游戏"},
        {{"--profile"}, Kind::kBad, L""},
        {{"--profile", "a", "b"}, Kind::kBad, L""},
        {{"--profile", "--help"}, Kind::kBad, L""},
        {{"--profile", "../x"}, Kind::kBad, L""},
        {{"--profile="}, Kind::kBad, L""},
        {{"--help", "x"}, Kind::kBad, L""},
        {{"--list-profiles", "--help"}, Kind::kBad, L""},
        {{"-hid", "--profile", "A"}, Kind::kBad, L""},
        {{"--hid"}, Kind::kBad, L""},
        {{"--"}, Kind::kBad, L""},
    };
    for (const auto& row : rows) {
        const ProgramCommand command = Parse(row.arguments);
        // The joined arguments label each failure with its row.
        std::string line;
        for (const char* each : row.arguments) {
            line += std::string(each) + " ";
        }
        EXPECT_EQ(command.kind, row.kind) << line;
        EXPECT_EQ(command.profile, row.profile) << line;
        EXPECT_EQ(command.problem.empty(), row.kind != Kind::kBad) << line;
    }
}

TEST(InstanceCommandsTest, RequestsAndAnswersCrossTheSocketUnchanged) {
    for (const ProgramCommand& command :
         {ProgramCommand{Kind::kListProfiles, {}, {}},
          ProgramCommand{Kind::kSwitchProfile, L"Game \"2\" 游戏", {}}}) {
        // RequestLine ends with a newline, which is stripped because CommandOfRequest takes the
        // line without it.
        std::string line = RequestLine(command);
        ASSERT_EQ(line.back(), '\n');
        line.pop_back();
        const auto back = CommandOfRequest(line);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->kind, command.kind);
        EXPECT_EQ(back->profile, command.profile);
    }
    // "show" maps to a plain start; an unknown or empty request gives no command.
    EXPECT_EQ(CommandOfRequest("show")->kind, Kind::kStart);
    EXPECT_FALSE(CommandOfRequest("quit").has_value());
    EXPECT_FALSE(CommandOfRequest("").has_value());

    const CommandAnswer answer{kExitRefused, "line 1\nline 2\n"};
    EXPECT_EQ(DecodeAnswer(EncodeAnswer(answer)), answer);
    EXPECT_EQ(DecodeAnswer(EncodeAnswer({0, ""})), (CommandAnswer{0, ""}));
    // An empty answer, one with no number, a bare newline, one whose number is not an exit code,
    // and one with no newline all decode to nothing.
    for (const char* damaged : {"", "x\n", "\n", "12345\n", "2"}) {
        EXPECT_FALSE(DecodeAnswer(damaged).has_value()) << damaged;
    }
}

TEST(InstanceCommandsTest, ListsMarkTheActiveProfileAndAMissingOneIsRefused) {
    fakes::TempFolder folder;
    ProfileStore store(folder.path().wstring());
    ASSERT_EQ(store.Open(), ProfileError::kNone);
    ASSERT_EQ(store.Add(L"Game"), ProfileError::kNone);
    auto switchTo = [&store](const std::wstring& name) { return store.Switch(name); };

    // After Open the store's active profile is "Profile 1". The list marks it with "* " and the
    // other profile with two blanks.
    const CommandAnswer list =
        CarryOut({Kind::kListProfiles, {}, {}}, store, switchTo, Running::kYes);
    EXPECT_EQ(list, (CommandAnswer{kExitDone, "  Game\n* Profile 1\n"}));

    // The refusal quotes the asked name and lists the existing ones, and the active profile stays
    // as it was.
    const CommandAnswer missing =
        CarryOut({Kind::kSwitchProfile, L"Nope", {}}, store, switchTo, Running::kYes);
    EXPECT_EQ(missing.exitCode, kExitRefused);
    EXPECT_NE(missing.text.find("\"Nope\""), std::string::npos);
    EXPECT_NE(missing.text.find("\"Game\", \"Profile 1\""), std::string::npos);
    EXPECT_EQ(store.Active(), L"Profile 1");

    // With no instance running the switch is still stored, and the answer says it takes effect at
    // the next start.
    const CommandAnswer later =
        CarryOut({Kind::kSwitchProfile, L"Game", {}}, store, switchTo, Running::kNo);
    EXPECT_EQ(later.exitCode, kExitDone);
    EXPECT_NE(later.text.find("next start"), std::string::npos);
    EXPECT_EQ(store.Active(), L"Game");
}

// A read with nothing waiting gives kIncomplete rather than blocking. A newline completes a line
// and text after it is left out. A hang-up before a newline, or more than kMaxRequest bytes, drops
// the request.
TEST(PendingRequestTest, ALineIsTakenAsItComesAndNothingWaitsForThePeer) {
    const struct {
        std::vector<std::string> pieces;
        bool closeAfter;
        PendingRequest::State state;  // after the last piece
        std::string line;
    } rows[] = {
        {{"show\n"}, false, PendingRequest::State::kComplete, "show"},
        {{"sh", "ow\n"}, false, PendingRequest::State::kComplete, "show"},
        {{"profile A\nmore"}, false, PendingRequest::State::kComplete, "profile A"},
        {{}, false, PendingRequest::State::kIncomplete, ""},
        {{"show"}, false, PendingRequest::State::kIncomplete, ""},
        {{"show"}, true, PendingRequest::State::kDropped, ""},
        {{}, true, PendingRequest::State::kDropped, ""},
        {{std::string(PendingRequest::kMaxRequest + 1, 'x')},
         false,
         PendingRequest::State::kDropped,
         ""},
    };
    for (const auto& row : rows) {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        PendingRequest pending{platform::UniqueFd(pair[0])};
        platform::UniqueFd peer(pair[1]);
        // This read comes before any piece is sent, and it is the only read in the rows with no
        // pieces.
        PendingRequest::State state = pending.ReadAvailable();
        for (const std::string& piece : row.pieces) {
            ASSERT_EQ(::send(peer.get(), piece.data(), piece.size(), 0),
                      static_cast<ssize_t>(piece.size()));
            state = pending.ReadAvailable();
        }
        if (row.closeAfter) {
            peer.Reset();
            state = pending.ReadAvailable();
        }
        const std::string name = row.pieces.empty() ? "(nothing)" : row.pieces.back();
        EXPECT_EQ(state, row.state) << name;
        if (state == PendingRequest::State::kComplete) {
            EXPECT_EQ(pending.Take().line, row.line) << name;
        }
    }
}

class InstanceExchangeTest : public ::testing::Test {
protected:
    // Every test starts with this object holding the instance role, so a later Acquire has to come
    // out as kLater.
    void SetUp() override {
        ASSERT_EQ(first_.Acquire(L"test", folder_.path().string(), SingleInstance::Mode::kInstance),
                  SingleInstance::Role::kFirst);
    }
    fakes::TempFolder folder_;
    SingleInstance first_;
};

TEST_F(InstanceExchangeTest, ALaterStartGetsTheWholeAnswer) {
    SingleInstance later;
    ASSERT_EQ(later.Acquire(L"test", folder_.path().string(), SingleInstance::Mode::kCommand),
              SingleInstance::Role::kLater);
    // Ask blocks until the answer ends, so it runs on its own thread while this thread serves it.
    std::thread asker([&later] {
        EXPECT_EQ(later.Ask("list-profiles\n"), std::optional<std::string>("0\n* A\n  B\n"));
    });
    // Generous: the asker may be slow to run on a busy machine.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The connection may not be waiting yet, so AcceptPeer is retried every 10 ms until the
    // deadline passes.
    platform::UniqueFd peer = first_.AcceptPeer();
    while (!peer.valid() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        peer = first_.AcceptPeer();
    }
    PendingRequest pending(std::move(peer));
    ASSERT_GE(pending.Fd(), 0);
    // Each wait for more bytes is bounded at 10 s, so a silent peer fails the test instead of
    // hanging it.
    while (pending.ReadAvailable() == PendingRequest::State::kIncomplete) {
        ASSERT_TRUE(platform::PollFor(pending.Fd(), POLLIN, platform::Deadline::After(10000)));
    }
    SingleInstance::Request request = pending.Take();
    EXPECT_EQ(request.line, "list-profiles");
    EXPECT_TRUE(SingleInstance::Answer(request, "0\n* A\n  B\n"));
    // The asker sees the end of the answer only when this side closes the connection, and only
    // then can join return.
    request.peer.Reset();  // closes the connection: the end of the answer
    asker.join();
}

}  // namespace
