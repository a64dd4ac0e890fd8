/*
 * Implements the keyboard's HID request handlers for control reports, which are 8 bytes starting
 * with report id 7. A set-feature with bytes 1 and 2 both 0xFF is stored as the side light or
 * effect report according to byte 3. One with byte 1 0xF1 prepares the firmware version as the
 * answer that a later get-feature reads. A write with 0xF0 0xAA clears the stored state and calls
 * onReset. Every request is logged on the keyboard channel with its bytes and whether it was
 * accepted, and one mutex guards the state that the request handlers and the getters share.
 */
#include "sim/KeyboardControl.h"

#include <algorithm>
#include <cerrno>

namespace sim {
namespace {

constexpr uint8_t kControlReportId = 0x07;
constexpr uint8_t kSideLightTarget = 0x20;

bool IsControlReport(const std::vector<uint8_t>& report) {
    return report.size() == 8 && report[0] == kControlReportId;
}

Report ToReport(const std::vector<uint8_t>& bytes) {
    Report report{};
    // Copies at most 8 bytes and leaves any remainder zero.
    std::copy_n(bytes.begin(), std::min(bytes.size(), report.size()), report.begin());
    return report;
}

void RecordReport(SimLog& log, int interfaceNumber, const char* request,
                  const std::vector<uint8_t>& bytes, int status) {
    JsonObject fields;
    fields.AddInt("interface", interfaceNumber)
        .AddString("request", request)
        .AddBytes("bytes", bytes)
        .AddBool("accepted", status == 0);
    log.Add(Channel::kKeyboard, fields);
}

}  // namespace

KeyboardControl::KeyboardControl(SimLog& log, int interfaceNumber, std::function<void()> onReset)
    : log_(log), interfaceNumber_(interfaceNumber), onReset_(std::move(onReset)) {
    // Until a version query arrives, a get-feature reads the report id followed by zeros.
    answer_[0] = kControlReportId;
}

void KeyboardControl::SetFirmwareVersion(FirmwareVersion version) {
    std::lock_guard lock(mutex_);
    version_ = version;
}

FirmwareVersion KeyboardControl::firmwareVersion() const {
    std::lock_guard lock(mutex_);
    return version_;
}

std::optional<Report> KeyboardControl::effectReport() const {
    std::lock_guard lock(mutex_);
    return effect_;
}

std::optional<Report> KeyboardControl::sideReport() const {
    std::lock_guard lock(mutex_);
    return side_;
}

int KeyboardControl::OnSetFeature(const std::vector<uint8_t>& report) {
    const int status = TakeFeature(report);
    // Logged after handling, so the accepted flag reflects the outcome.
    Record("set_feature", report, status);
    return status;
}

int KeyboardControl::TakeFeature(const std::vector<uint8_t>& report) {
    if (!IsControlReport(report)) {
        // EPIPE is the stall answer for anything that is not an 8-byte report 7.
        return EPIPE;
    }
    std::lock_guard lock(mutex_);
    // Byte 3 equal to 0x20 selects the side light slot, and any other value replaces the effect
    // report, so only the latest report of each kind is kept.
    if (report[1] == 0xFF && report[2] == 0xFF) {
        (report[3] == kSideLightTarget ? side_ : effect_) = ToReport(report);
        return 0;
    }
    if (report[1] == 0xF1) {
        // The answer is the id, major and minor, then zeros: firmware 1.2 gives 07 01 02 00 00 00
        // 00 00.
        answer_ = Report{kControlReportId, version_.major, version_.minor};
        return 0;
    }
    return EPIPE;
}

int KeyboardControl::OnGetFeature(uint8_t reportId, uint16_t length, std::vector<uint8_t>& report) {
    int status = EPIPE;
    if (reportId == kControlReportId && length > 0) {
        std::lock_guard lock(mutex_);
        // Copies at most 8 bytes, so a length of 3 yields 07 01 02. The answer stays until another
        // set-feature or a reset replaces it, so repeated reads return the same bytes.
        report.assign(answer_.begin(), answer_.begin() + std::min<std::size_t>(length, 8));
        status = 0;
    }
    // An empty report is logged as its report id alone, so the line still shows what was asked.
    Record("get_feature", report.empty() ? std::vector<uint8_t>{reportId} : report, status);
    return status;
}

int KeyboardControl::OnWrite(const std::vector<uint8_t>& report) {
    // The write is logged before the reset runs, so it gets a lower sequence number than anything
    // the reset callback records.
    const bool reset = IsControlReport(report) && report[1] == 0xF0 && report[2] == 0xAA;
    Record("write", report, reset ? 0 : EPIPE);
    if (!reset) {
        return EPIPE;
    }
    {
        // The lock is released before onReset_, so the callback can call getters such as
        // firmwareVersion without blocking on the non-recursive mutex.
        std::lock_guard lock(mutex_);
        effect_.reset();
        side_.reset();
        answer_ = Report{kControlReportId};
    }
    onReset_();
    return 0;
}

void KeyboardControl::Record(const char* request, const std::vector<uint8_t>& bytes, int status) {
    RecordReport(log_, interfaceNumber_, request, bytes, status);
}

int RefusingInterface::OnSetFeature(const std::vector<uint8_t>& report) {
    return Refuse("set_feature", report);
}

// The length and the output buffer are ignored; only the report id is logged.
int RefusingInterface::OnGetFeature(uint8_t reportId, uint16_t, std::vector<uint8_t>&) {
    return Refuse("get_feature", {reportId});
}

int RefusingInterface::OnWrite(const std::vector<uint8_t>& report) {
    return Refuse("write", report);
}

int RefusingInterface::Refuse(const char* request, const std::vector<uint8_t>& bytes) {
    RecordReport(log_, interfaceNumber_, request, bytes, EPIPE);
    return EPIPE;
}

}  // namespace sim
