#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/InstanceCommands.h"
#include "app/SingleInstance.h"
#include "fakes/TempFolder.h"

namespace {

using Kind = ProgramCommand::Kind;

ProgramCommand Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "vhidkey");
    return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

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
        std::string line = RequestLine(command);
        ASSERT_EQ(line.back(), '\n');
        line.pop_back();
        const auto back = CommandOfRequest(line);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->kind, command.kind);
        EXPECT_EQ(back->profile, command.profile);
    }
    EXPECT_EQ(CommandOfRequest("show")->kind, Kind::kStart);
    EXPECT_FALSE(CommandOfRequest("quit").has_value());
    EXPECT_FALSE(CommandOfRequest("").has_value());

    const CommandAnswer answer{kExitRefused, "line 1\nline 2\n"};
    EXPECT_EQ(DecodeAnswer(EncodeAnswer(answer)), answer);
    EXPECT_EQ(DecodeAnswer(EncodeAnswer({0, ""})), (CommandAnswer{0, ""}));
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

    const CommandAnswer list =
        CarryOut({Kind::kListProfiles, {}, {}}, store, switchTo, Running::kYes);
    EXPECT_EQ(list, (CommandAnswer{kExitDone, "  Game\n* Profile 1\n"}));

    const CommandAnswer missing =
        CarryOut({Kind::kSwitchProfile, L"Nope", {}}, store, switchTo, Running::kYes);
    EXPECT_EQ(missing.exitCode, kExitRefused);
    EXPECT_NE(missing.text.find("\"Nope\""), std::string::npos);
    EXPECT_NE(missing.text.find("\"Game\", \"Profile 1\""), std::string::npos);
    EXPECT_EQ(store.Active(), L"Profile 1");

    const CommandAnswer later =
        CarryOut({Kind::kSwitchProfile, L"Game", {}}, store, switchTo, Running::kNo);
    EXPECT_EQ(later.exitCode, kExitDone);
    EXPECT_NE(later.text.find("next start"), std::string::npos);
    EXPECT_EQ(store.Active(), L"Game");
}

class InstanceExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(first_.Acquire(L"test", folder_.path().string()), SingleInstance::Role::kFirst);
    }
    fakes::TempFolder folder_;
    SingleInstance first_;
};

TEST_F(InstanceExchangeTest, ALaterStartGetsTheWholeAnswer) {
    SingleInstance later;
    ASSERT_EQ(later.Acquire(L"test", folder_.path().string()), SingleInstance::Role::kLater);
    std::thread asker([&later] {
        EXPECT_EQ(later.Ask("list-profiles\n"), std::optional<std::string>("0\n* A\n  B\n"));
    });
    std::optional<SingleInstance::Request> request;
    for (int i = 0; i < 200 && !request; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        request = first_.AcceptRequest();
    }
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->line, "list-profiles");
    EXPECT_TRUE(SingleInstance::Answer(*request, "0\n* A\n  B\n"));
    request.reset();  // closes the connection: the end of the answer
    asker.join();
}

}  // namespace
