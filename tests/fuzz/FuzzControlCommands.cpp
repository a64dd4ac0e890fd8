// The simulator's control socket, one command per line: every answer line is valid JSON and
// the last one says whether the command worked.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ControlCommands.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Stands in for the simulator: keeps a plug flag and a log, and logs each injected key as JSON on
// the system channel.
class FakeSim : public sim::ISimControl {
public:
    bool KeyboardPlugged() const override { return plugged_; }
    void InjectKey(uint32_t code, bool pressed) override {
        // A command must never inject a key while the keyboard is unplugged.
        FUZZ_CHECK(plugged_);
        log_.Add(sim::Channel::kSystem,
                 sim::JsonObject().AddHex("code", code).AddBool("down", pressed));
    }
    bool PlugKeyboard() override { return plugged_ = true; }
    void UnplugKeyboard() override { plugged_ = false; }
    sim::KeyboardControl& keyboardControl() override { return keyboard_; }
    const sim::SimLog& log() const override { return log_; }
    // Reports the same single record on every call.
    std::vector<FilterKeyRecord> DivertedKeys() const override { return {{0x04, 0x07, 0x02}}; }

private:
    bool plugged_ = true;
    sim::SimLog log_;
    // Declared after log_, so log_ is already constructed when its reference is taken here.
    sim::KeyboardControl keyboard_{log_, 1, [] {}};
};

// A strict JSON reader: true when `text` from `at` holds one value; moves `at` past it.
class JsonCheck {
public:
    explicit JsonCheck(std::string_view text) : text_(text) {}
    // The whole text must be one value followed only by whitespace; any trailing byte fails.
    bool Document() { return Value(0) && (Space(), at_ == text_.size()); }

private:
    void Space() {
        while (at_ < text_.size() &&
               std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos) {
            ++at_;
        }
    }
    bool Take(char c) {
        Space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool Word(std::string_view word) {
        // substr stops at the end of the text, so a truncated literal such as "tru" compares
        // unequal and fails.
        if (text_.substr(at_, word.size()) != word) {
            return false;
        }
        at_ += word.size();
        return true;
    }
    bool Value(int depth) {
        Space();
        // Nesting deeper than 64 levels is rejected, bounding the recursion on input such as
        // thousands of '['.
        if (depth > 64 || at_ >= text_.size()) {
            return false;
        }
        switch (text_[at_]) {
            case '{':
                return Object(depth);
            case '[':
                return Array(depth);
            case '"':
                return String();
            case 't':
                return Word("true");
            case 'f':
                return Word("false");
            case 'n':
                return Word("null");
            default:
                // Any other first byte must start a number; Number rejects it when no digit
                // follows.
                return Number();
        }
    }
    bool Object(int depth) {
        ++at_;
        if (Take('}')) {
            return true;
        }
        do {
            Space();
            // Each member needs a quoted key, a colon and a value; {"a":1,} fails because after
            // the comma the loop expects another key.
            if (at_ >= text_.size() || text_[at_] != '"' || !String() || !Take(':') ||
                !Value(depth + 1)) {
                return false;
            }
        } while (Take(','));
        return Take('}');
    }
    bool Array(int depth) {
        ++at_;
        if (Take(']')) {
            return true;
        }
        do {
            // A trailing comma as in [1,] fails: Value sees ']', falls to Number, and finds no
            // digit.
            if (!Value(depth + 1)) {
                return false;
            }
        } while (Take(','));
        return Take(']');
    }
    bool String() {
        // Starts past the opening quote and returns just after the closing one; reaching the end
        // means an unterminated string.
        for (++at_; at_ < text_.size(); ++at_) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            // Raw control characters are invalid in a JSON string; a byte from 0x80 must begin a
            // valid UTF-8 sequence, which Utf8 consumes up to its last byte so the loop's ++at_
            // moves past it.
            if (c < 0x20 || (c >= 0x80 && !Utf8())) {
                return false;
            }
            if (c == '\\' && !Escape()) {
                return false;
            }
        }
        return false;
    }
    // One UTF-8 sequence of two to four bytes, shortest form, no surrogates; `at_` on its last
    // byte afterwards.
    bool Utf8() {
        const auto lead = static_cast<unsigned char>(text_[at_]);
        // The lead byte sets the continuation count: 0xE2 gives 2, while a continuation byte
        // (0x80-0xBF) as lead gives -1.
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        if (extra < 0 || lead > 0xF4 || lead == 0xC0 || lead == 0xC1) {
            return false;
        }
        // Keeps the lead's payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07 for four.
        uint32_t code = lead & (0x3F >> extra);
        for (int i = 0; i < extra; ++i) {
            if (++at_ >= text_.size() || (static_cast<unsigned char>(text_[at_]) & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (static_cast<unsigned char>(text_[at_]) & 0x3F);
        }
        constexpr uint32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past 0x10FFFF and
        // the surrogate range.
        return code >= kShortest[extra] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    }
    bool Escape() {
        ++at_;
        if (at_ >= text_.size()) {
            return false;
        }
        if (text_[at_] == 'u') {
            for (int i = 0; i < 4; ++i) {
                if (++at_ >= text_.size() ||
                    !std::isxdigit(static_cast<unsigned char>(text_[at_]))) {
                    return false;
                }
            }
            return true;
        }
        // Only JSON's eight single-character escapes pass.
        return std::string_view("\"\\/bfnrt").find(text_[at_]) != std::string_view::npos;
    }
    bool Number() {
        const std::size_t start = at_;
        // Optional minus sign; a failed match leaves at_ where it was.
        Word("-");
        const std::size_t digits = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            ++at_;
        }
        // Needs at least one digit and no leading zero, so "-" and "01" fail; fractions and
        // exponents are not read, so in "1.5" the '.' is left over and the enclosing parse fails.
        if (at_ == digits || (text_[digits] == '0' && at_ > digits + 1)) {
            return false;
        }
        return at_ > start;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// The error line only has its prefix checked here; JsonCheck checks the rest.
bool IsStatusLine(const std::string& line) {
    return line == "{\"ok\":true}" || line.rfind("{\"ok\":false,\"error\":\"", 0) == 0;
}

}  // namespace

// Input: command lines, as a client would send them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietTraces();
    FakeSim sim;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        // find gives npos when no newline remains, and min turns that into the rest of the input
        // as the last command.
        const std::size_t end = std::min(input.find('\n'), input.size());
        const std::vector<std::string> answer =
            sim::ExecuteControlCommand(sim, input.substr(0, end));
        // Drops the command and its newline; on the last command, min keeps the removal within the
        // input.
        input.remove_prefix(std::min(end + 1, input.size()));
        // Every command, even an empty or malformed line, must get at least one answer, ending
        // with a status line.
        FUZZ_CHECK(!answer.empty() && IsStatusLine(answer.back()));
        for (const std::string& line : answer) {
            FUZZ_CHECK(JsonCheck(line).Document());
            // Each answer is one line, so it must hold no raw newline.
            FUZZ_CHECK(line.find('\n') == std::string::npos);
        }
    }
    return 0;
}
