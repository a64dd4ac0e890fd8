#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace drivercore {

constexpr std::size_t kVirtualOutputLength = 64;
constexpr uint8_t kVirtualOutputReportId = 0x05;

// The keyboard collection of VirtualInputDescriptor() splits the 256-usage bitmap into eight
// reports of 32 usages each (ids 0x10 to 0x17). The kernel walks every usage of each report it
// receives, so one key costs it 32 usages instead of 256.
constexpr uint8_t kFirstKeyChunkId = 0x10;
constexpr std::size_t kKeyChunks = 8;
constexpr std::size_t kKeyChunkBytes = 4;

// How the virtual device turns the program's 64-byte output reports (id 5, sub-report id,
// payload, zero padding) into the input reports of VirtualInputDescriptor(). The mouse,
// consumer and system sub-reports (2 to 4) keep their id and payload; the keyboard sub-report
// (1) goes out as the chunks of its bitmap that changed since the last one, so the state of
// what went out is kept here. hidraw hands the device whatever a writer wrote, so anything
// malformed is refused.
class VirtualInputReports {
public:
    using Report = std::vector<uint8_t>;

    // The input reports for one output report, in order (none for a keyboard report that
    // changes nothing); nullopt for a report that is not exactly 64 bytes of report 5 with a
    // sub-report 1-4, whose keyboard pad byte or padding is not zero, or whose consumer or
    // system usage is beyond what the descriptor declares (0x3FF).
    std::optional<std::vector<Report>> For(const uint8_t* report, std::size_t length);
    // Every collection with nothing held, keyboard first.
    std::vector<Report> Release();
    // A report may not have reached the system: the next keyboard report sends every chunk.
    void Forget() { keysKnown_ = false; }

private:
    std::vector<Report> KeyChunks(const uint8_t* bitmap, bool all);

    std::array<uint8_t, kKeyChunks * kKeyChunkBytes> keys_{};
    bool keysKnown_ = true;  // the system starts with nothing held
};

}  // namespace drivercore
