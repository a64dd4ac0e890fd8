// The virtual device's translation of the program's output reports, which any writer of its
// hidraw node can send, into the input reports the system reads. Besides not crashing, the
// system's view of the keyboard (every chunk it was sent, applied in order) must equal the
// last keyboard report accepted, also after a send that was lost and forgotten: no key stays
// held that the writer let go.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/core/VirtualInputReport.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using drivercore::kFirstKeyChunkId;
using drivercore::kKeyChunkBytes;
using drivercore::kKeyChunks;
using drivercore::VirtualInputReports;
using Bytes = std::vector<uint8_t>;
using Bitmap = std::array<uint8_t, kKeyChunks * kKeyChunkBytes>;

// What the system holds: the keyboard chunks applied so far.
struct SystemView {
    Bitmap keys{};

    // Applies `reports`, skipping the first keyboard chunk when `loseOne` (a failed send).
    void Apply(const std::vector<Bytes>& reports, bool loseOne) {
        for (const Bytes& report : reports) {
            CheckShape(report);
            if (report[0] < kFirstKeyChunkId) {
                continue;
            }
            if (loseOne) {
                loseOne = false;
                continue;
            }
            std::copy(report.begin() + 1, report.end(),
                      keys.begin() + (report[0] - kFirstKeyChunkId) * kKeyChunkBytes);
        }
    }

    static void CheckShape(const Bytes& report) {
        FUZZ_CHECK(!report.empty());
        const uint8_t id = report[0];
        if (id >= kFirstKeyChunkId) {
            FUZZ_CHECK(id < kFirstKeyChunkId + kKeyChunks);
            FUZZ_CHECK(report.size() == 1 + kKeyChunkBytes);
        } else if (id == 2) {
            FUZZ_CHECK(report.size() == 5);
        } else {
            FUZZ_CHECK(id == 3 || id == 4);
            FUZZ_CHECK(report.size() == 3);
            FUZZ_CHECK((report[1] | report[2] << 8) <= 0x3FF);
        }
    }
};

// Takes up to `count` bytes from the input, zeros past its end.
Bytes Take(const uint8_t*& data, const uint8_t* end, std::size_t count) {
    Bytes bytes(count, 0);
    const std::size_t available = std::min<std::size_t>(count, end - data);
    std::copy(data, data + available, bytes.begin());
    data += available;
    return bytes;
}

}  // namespace

// Input: a list of operations, each an opcode byte and its bytes. Opcode % 4: 0 releases
// everything; 1 sends a well-formed keyboard report (32 bitmap bytes follow) whose first chunk
// is lost, then forgets; 2 sends a well-formed keyboard report; 3 sends raw bytes (a length
// byte, 0 to 70, then the bytes).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietTraces();
    const uint8_t* end = data + size;
    VirtualInputReports reports;
    SystemView system;
    Bitmap written{};    // the last keyboard state accepted
    bool inStep = true;  // whether the system should show it now
    while (data < end) {
        const uint8_t opcode = *data++;
        if (opcode % 4 == 0) {
            system.Apply(reports.Release(), false);
            written = {};
            inStep = true;
        } else if (opcode % 4 == 3) {
            const Bytes raw = Take(data, end, data < end ? *data++ % 71 : 0);
            const auto out = reports.For(raw.data(), raw.size());
            if (out) {
                system.Apply(*out, false);
                if (raw[1] == 1) {
                    std::copy(raw.begin() + 3, raw.begin() + 3 + written.size(), written.begin());
                    inStep = true;
                }
            }
        } else {
            Bytes report(drivercore::kVirtualOutputLength, 0);
            report[0] = drivercore::kVirtualOutputReportId;
            report[1] = 1;
            const Bytes bitmap = Take(data, end, written.size());
            std::copy(bitmap.begin(), bitmap.end(), report.begin() + 3);
            const auto out = reports.For(report.data(), report.size());
            FUZZ_CHECK(out.has_value());
            const bool lost = opcode % 4 == 1 && !out->empty();
            system.Apply(*out, lost);
            if (lost) {
                reports.Forget();
            }
            std::copy(bitmap.begin(), bitmap.end(), written.begin());
            inStep = !lost;
        }
        if (inStep) {
            FUZZ_CHECK(system.keys == written);
        }
    }
    return 0;
}
