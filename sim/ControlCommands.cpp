/*
 * Parses one control line into a command name and argument and runs it against ISimControl.
 * Commands() maps each name to a handler that may append JSON answer lines to `out` and returns a
 * Failure or nothing. ExecuteControlCommand appends one status line after whatever the handler
 * added, so every line, unknown commands included, ends with exactly one status line.
 */
#include "sim/ControlCommands.h"

#include <functional>
#include <map>

#include "platform/NumberText.h"
#include "sim/KeyNames.h"

namespace sim {
namespace {

using Lines = std::vector<std::string>;

// The longest stall "stall-virtual" accepts: 60000 passes, 60001 is refused.
constexpr uint32_t kLongestStallMs = 60000;

struct Failure {
    std::string error;
};

// Also strips newlines; text of only blanks gives an empty view.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The key is parsed before the plug state is checked, so an unknown key is reported even with the
// keyboard unplugged. "tap" sets both flags and sends the press before the release.
std::optional<Failure> Key(ISimControl& sim, std::string_view argument, bool press, bool release) {
    const std::optional<uint32_t> code = ParseKey(argument);
    if (!code) {
        return Failure{"unknown key: " + std::string(argument)};
    }
    if (!sim.KeyboardPlugged()) {
        return Failure{"the keyboard is unplugged"};
    }
    if (press) {
        sim.InjectKey(*code, true);
    }
    if (release) {
        sim.InjectKey(*code, false);
    }
    return std::nullopt;
}

std::optional<Failure> Read(ISimControl& sim, std::string_view argument, Lines& out) {
    // The channel is the first word; anything after it is the sequence number. "keyboard" alone
    // reads from 0, "keyboard 12" reads records above 12.
    const std::string_view name = argument.substr(0, argument.find(' '));
    const std::optional<Channel> channel = ChannelByName(name);
    if (!channel) {
        return Failure{"unknown channel: " + std::string(name)};
    }
    std::optional<uint64_t> after = 0;
    if (name.size() < argument.size()) {
        // Text that does not parse as a decimal number leaves `after` empty and is answered as a
        // bad sequence number.
        after = platform::ParseExactUnsigned(Trim(argument.substr(name.size())), 10);
    }
    if (!after) {
        return Failure{"bad sequence number"};
    }
    for (std::string& line : sim.log().Read(*channel, *after)) {
        out.push_back(std::move(line));
    }
    return std::nullopt;
}

void Diverted(ISimControl& sim, Lines& out) {
    for (const FilterKeyRecord& record : sim.DivertedKeys()) {
        // The usage page and usage are combined into one code, which gives the key's name; code
        // and flags are written in hex.
        const uint32_t code = KeyCode(record.usagePage, record.usage);
        out.push_back(JsonObject()
                          .AddString("key", KeyName(code))
                          .AddHex("code", code)
                          .AddHex("flags", record.flags)
                          .str());
    }
}

void Lighting(ISimControl& sim, Lines& out) {
    // Only the reports the keyboard has taken give a line, so with neither the answer is just the
    // status line.
    const auto add = [&out](const char* target, const std::optional<Report>& report) {
        if (report) {
            out.push_back(JsonObject()
                              .AddString("target", target)
                              .AddBytes("bytes", {report->begin(), report->end()})
                              .str());
        }
    };
    add("effect", sim.keyboardControl().effectReport());
    add("side", sim.keyboardControl().sideReport());
}

// A version of major 1 and minor 2 reads "1.2".
std::string VersionText(FirmwareVersion version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor);
}

using Command = std::function<std::optional<Failure>(ISimControl&, std::string_view, Lines&)>;

// Built once, on the first call; the string_view keys refer to literals, so they stay valid. Names
// are matched exactly, in the case given.
const std::map<std::string_view, Command>& Commands() {
    static const std::map<std::string_view, Command> commands = {
        {"press",
         [](ISimControl& s, std::string_view a, Lines&) { return Key(s, a, true, false); }},
        {"release",
         [](ISimControl& s, std::string_view a, Lines&) { return Key(s, a, false, true); }},
        {"tap", [](ISimControl& s, std::string_view a, Lines&) { return Key(s, a, true, true); }},
        {"unplug",
         [](ISimControl& s, std::string_view, Lines&) -> std::optional<Failure> {
             s.UnplugKeyboard();
             return std::nullopt;
         }},
        {"plug",
         [](ISimControl& s, std::string_view, Lines&) -> std::optional<Failure> {
             // Plugging fails only when the keyboard's sockets could not be created.
             if (!s.PlugKeyboard()) {
                 return Failure{"the keyboard's sockets could not be created"};
             }
             return std::nullopt;
         }},
        {"firmware",
         [](ISimControl& s, std::string_view a, Lines&) -> std::optional<Failure> {
             // The whole argument is the version, such as "1.2".
             const std::optional<FirmwareVersion> version = ParseFirmwareVersion(a);
             if (!version) {
                 return Failure{"bad version (MAJOR.MINOR, each 0-255)"};
             }
             s.keyboardControl().SetFirmwareVersion(*version);
             return std::nullopt;
         }},
        {"read", Read},
        {"diverted",
         [](ISimControl& s, std::string_view, Lines& out) -> std::optional<Failure> {
             Diverted(s, out);
             return std::nullopt;
         }},
        {"lighting",
         [](ISimControl& s, std::string_view, Lines& out) -> std::optional<Failure> {
             Lighting(s, out);
             return std::nullopt;
         }},
        {"drop-filter",
         [](ISimControl& s, std::string_view, Lines&) -> std::optional<Failure> {
             s.DropFilterClients();
             return std::nullopt;
         }},
        {"plug-other",
         [](ISimControl& s, std::string_view, Lines&) -> std::optional<Failure> {
             if (!s.PlugOtherDevice()) {
                 return Failure{"the other device's socket could not be created"};
             }
             return std::nullopt;
         }},
        {"stall-virtual",
         [](ISimControl& s, std::string_view a, Lines&) -> std::optional<Failure> {
             // "stall-virtual 60000" passes; "60001" or a non-number is refused before the device
             // is touched.
             const auto ms = platform::ParseExactUnsigned(a, 10);
             if (!ms || *ms > kLongestStallMs) {
                 return Failure{"bad stall (milliseconds, at most 60000)"};
             }
             s.StallVirtualDevice(std::chrono::milliseconds(*ms));
             return std::nullopt;
         }},
        {"status",
         [](ISimControl& s, std::string_view, Lines& out) -> std::optional<Failure> {
             // The status details come as their own line, before the final {"ok":true}.
             out.push_back(
                 JsonObject()
                     .AddBool("plugged", s.KeyboardPlugged())
                     .AddString("firmware", VersionText(s.keyboardControl().firmwareVersion()))
                     .str());
             return std::nullopt;
         }},
    };
    return commands;
}

}  // namespace

std::optional<FirmwareVersion> ParseFirmwareVersion(std::string_view text) {
    const auto dot = text.find('.');
    // Text without a dot is no version.
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const auto major = platform::ParseExactUnsigned(text.substr(0, dot), 10);
    const auto minor = platform::ParseExactUnsigned(text.substr(dot + 1), 10);
    // The range is checked before the casts, so 256 is refused instead of wrapping to 0.
    if (!major || !minor || *major > UINT8_MAX || *minor > UINT8_MAX) {
        return std::nullopt;
    }
    return FirmwareVersion{static_cast<uint8_t>(*major), static_cast<uint8_t>(*minor)};
}

std::vector<std::string> ExecuteControlCommand(ISimControl& sim, std::string_view line) {
    // Only the first space splits, so in "tap Left Ctrl" the name is "tap" and the argument "Left
    // Ctrl".
    line = Trim(line);
    const std::string_view name = line.substr(0, line.find(' '));
    const std::string_view argument = Trim(line.substr(name.size()));
    Lines out;
    const auto command = Commands().find(name);
    // An unknown name fails without calling anything on `sim`.
    const std::optional<Failure> failure = command == Commands().end()
                                               ? Failure{"unknown command: " + std::string(name)}
                                               : command->second(sim, argument, out);
    // The status line always comes last; a client reads until the first line beginning with
    // {"ok":.
    out.push_back(failure
                      ? JsonObject().AddBool("ok", false).AddString("error", failure->error).str()
                      : JsonObject().AddBool("ok", true).str());
    return out;
}

}  // namespace sim
