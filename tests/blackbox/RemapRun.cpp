/*
 * Helpers for blackbox tests that drive the program against the simulator and its filter driver.
 * StartWithARemappedToB writes a one-record file, starts the simulator and then the program, and
 * polls until the driver reports one diverted key and a filter record with the expected code.
 * CountStrokes, LastSeq and Settled read record lines as plain text by substring search rather
 * than parsing them. RawFilterClient opens its own connection to the filter socket at
 * construction; Ask frames one request with a fresh id, sends it and reads one answer under a
 * single 10-second deadline, and Divert packs key codes into the fixed-size list that Ask sends.
 */
#include "RemapRun.h"

#include <algorithm>
#include <thread>

#include "platform/FilterFrames.h"
#include "platform/FrameCodec.h"
#include "platform/linux/UnixSocket.h"

namespace blackbox {
namespace {

// Written as record.xml before the program starts: one record named A whose single item names B.
constexpr const char* kRemapAToB =
    "<?xml version=\"1.0\"?>\n"
    "<record code=\"70004\" play=\"1\" type=\"1\" repeat=\"1\" name=\"A\" group=\"B\">\n"
    "\t<item code=\"70005\" state=\"1\" delay=\"0\" name=\"B\" />\n"
    "</record>\n";
// One deadline made from this covers both the send and the receive in Ask.
constexpr int kAnswerTimeoutMs = 10000;

bool Has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

}  // namespace

bool StartWithARemappedToB(ProgramRun& run) {
    run.WriteProgramFile("record.xml", kRemapAToB);
    // The calls short-circuit: the program starts only if the simulator did, and polling starts
    // only if both did. Each poll needs exactly one entry under "diverted" and some filter record
    // that carries this code.
    return run.StartSimulator() && run.StartProgram() && WaitFor([&] {
               const auto diverted = run.Control("diverted");
               const auto filter = run.FilterRecords();
               return diverted && diverted->size() == 1 &&
                      std::any_of(filter.begin(), filter.end(), [](const std::string& line) {
                          return Has(line, "\"code\":\"0x226044\"");
                      });
           });
}

Strokes CountStrokes(const std::vector<std::string>& records, const std::string& key) {
    Strokes strokes;
    for (const std::string& line : records) {
        // The key must be followed by a comma, so a line counts only where that field is followed
        // by another field.
        if (Has(line, key + ",")) {
            // Each bool adds 0 or 1, so a matching line with neither "down" value changes no
            // count.
            strokes.presses += Has(line, "\"down\":true");
            strokes.releases += Has(line, "\"down\":false");
        }
    }
    return strokes;
}

int64_t LastSeq(const std::vector<std::string>& records, int64_t after) {
    const std::string tag = "\"seq\":";
    // Scans from the end, so the last line that carries a "seq" tag decides; lines without the tag
    // are passed over.
    for (auto line = records.rbegin(); line != records.rend(); ++line) {
        const auto at = line->find(tag);
        if (at != std::string::npos) {
            // stoll reads the digits after the tag and stops at the first other character, e.g.
            // "\"seq\":42,\"down\":true" gives 42.
            return std::stoll(line->substr(at + tag.size()));
        }
    }
    // Reached for an empty list or one where no line has the tag.
    return after;
}

bool Settled(const ProgramRun& run) {
    // Adds the last numbers of both streams, with a stream that gives no answer counting as 0, so
    // new records on either side change the sum.
    const auto last = [&] {
        return LastSeq(run.Control("read virtual").value_or(std::vector<std::string>{}), 0) +
               LastSeq(run.Control("read system").value_or(std::vector<std::string>{}), 0);
    };
    // Each poll takes a sample, sleeps 500 ms and samples again; WaitFor repeats this until two
    // samples in a row are equal.
    return WaitFor([&] {
        const int64_t before = last();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return last() == before;
    });
}

// A failed connection leaves fd_ invalid, so every later Ask returns false without sending.
RawFilterClient::RawFilterClient(const ProgramRun& run)
    : fd_(platform::ConnectUnixSocket(run.root() + "/" + filterproto::kSocketName)) {}

bool RawFilterClient::Ask(uint32_t code, const std::vector<uint8_t>& input, uint32_t capacity) {
    // Ids start at 1 and go up on every call, failed ones included; the answer must carry the same
    // id back.
    const uint32_t id = nextId_++;
    const auto deadline = platform::Deadline::After(kAnswerTimeoutMs);
    if (!fd_.valid() || !platform::SendAll(fd_.get(),
                                           platform::EncodeFrame(filterproto::RequestBody(
                                               id, code, input.data(),
                                               static_cast<uint32_t>(input.size()), capacity)),
                                           deadline)) {
        return false;
    }
    // A failed or timed-out receive gives an empty body here.
    const std::vector<uint8_t> answer =
        platform::ReceiveFrame(fd_.get(), deadline).value_or(std::vector<uint8_t>{});
    platform::BodyReader reader(answer);
    // The fields are read in wire order: answer tag, request id, then status; ok() is checked
    // last, after every read has run.
    return reader.U8() == filterproto::kAnswer && reader.U32() == id &&
           reader.U8() == filterproto::kCompleted && reader.ok();
}

bool RawFilterClient::Divert(const std::vector<uint32_t>& codes) {
    // The list always has kDivertedListBytes bytes, zero-filled, so any slot without a code stays
    // all zero.
    std::vector<uint8_t> list(filterproto::kDivertedListBytes, 0);
    for (std::size_t slot = 0; slot < codes.size(); ++slot) {
        // The low 16 bits give the usage and bits 16 to 23 the page: 0x00070004 becomes usage
        // 0x0004 and page 0x07. Each code takes 4 bytes at offset 4 * slot.
        FilterKeyRecord{static_cast<uint16_t>(codes[slot]), static_cast<uint8_t>(codes[slot] >> 16),
                        FilterKeyRecord::kDivertedFlags}
            .Encode(list.data() + 4 * slot);
    }
    return Ask(filterproto::kSetDivertedKeys, list);
}

}  // namespace blackbox
