/*
 * Answers every call on an open fake interface from the shared state's script as it stands when
 * the call runs. Each call is wrapped in Begin and End on the state, so the call is logged
 * together with its outcome. The interface is looked up by path on every call. A removed interface
 * therefore fails with ENODEV, and one that is still listed but has no answer scripted fails with
 * EIO.
 */
#include "fakes/FakeHidHandle.h"

#include <algorithm>
#include <cstring>

namespace fakes {
namespace {

// errno is set last, after the bookkeeping that might touch it.
bool FailWith(int error) {
    // Returns false so that callers can write `return FailWith(...)` or `accepted ||
    // FailWith(...)`.
    errno = error;
    return false;
}

}  // namespace

FakeHidHandle::FakeHidHandle(std::shared_ptr<FakeHidState> state, std::wstring path,
                             uint32_t openMode)
    : state_(std::move(state)), path_(std::move(path)), openMode_(openMode) {}

FakeHidHandle::~FakeHidHandle() {
    // The close is logged as a succeeded call that ends at once. This holds even after the
    // interface is removed or the platform object is gone, because state_ keeps the shared state
    // alive.
    state_->End(Begin(HidCall::kCloseHandle), true);
}

std::size_t FakeHidHandle::Begin(HidCall kind, const uint8_t* data, std::size_t length) {
    RecordedHidCall call;
    call.kind = kind;
    call.path = path_;
    call.openMode = openMode_;
    // Of the callers here, only SetFeature passes bytes; the others log empty data.
    if (data) {
        call.data.assign(data, data + length);
    }
    return state_->Begin(std::move(call));
}

bool FakeHidHandle::GetAttributes(platform::HidAttributes& attributes) {
    return ReadScripted(HidCall::kGetAttributes, &FakeHidInterface::attributes, attributes);
}

bool FakeHidHandle::GetCaps(platform::HidCaps& caps) {
    return ReadScripted(HidCall::kGetCaps, &FakeHidInterface::caps, caps);
}

template <typename Value>
bool FakeHidHandle::ReadScripted(HidCall kind, std::optional<Value> FakeHidInterface::*member,
                                 Value& value) {
    const std::size_t call = Begin(kind);
    std::optional<Value> scripted;
    // The value is copied out under the lock. present separates two failures: an attributes entry
    // set to nullopt gives EIO, while a removed interface gives ENODEV.
    const bool present =
        state_->WithInterface(path_, [&](FakeHidInterface& entry) { scripted = entry.*member; });
    // End runs before FailWith so that errno is set after the bookkeeping.
    state_->End(call, scripted.has_value());
    if (!scripted) {
        return FailWith(present ? EIO : ENODEV);
    }
    value = *scripted;
    return true;
}

int FakeHidHandle::Write(const uint8_t* data, std::size_t length, int timeoutMs) {
    RecordedHidCall record;
    record.kind = HidCall::kWrite;
    record.path = path_;
    record.openMode = openMode_;
    record.data.assign(data, data + length);
    record.timeoutMs = timeoutMs;
    const std::size_t call = state_->Begin(std::move(record));
    FakeWriteResult result = FakeWriteResult::Failed(ENODEV);
    state_->WithInterface(path_, [&](FakeHidInterface& entry) {
        // With nothing scripted, a write reports its whole length, so 4 bytes asked gives 4.
        // Scripted results are used up one per write, front first.
        result = FakeWriteResult::Written(static_cast<int>(length));
        if (!entry.writeResults.empty()) {
            result = entry.writeResults.front();
            entry.writeResults.pop_front();
        }
    });
    // A scripted failure returns -1 with its own error in errno. A missing interface returns -1
    // with ENODEV.
    state_->End(call, result.bytes >= 0);
    if (result.bytes < 0) {
        FailWith(result.error);
        return -1;
    }
    return result.bytes;
}

bool FakeHidHandle::GetFeature(uint8_t* data, std::size_t length) {
    const std::size_t call = Begin(HidCall::kGetFeature);
    std::optional<std::vector<uint8_t>> answer;
    // data[0] is the report id. With length 0 it is never read, present stays false, and the call
    // fails with ENODEV.
    const bool present = length > 0 && state_->WithInterface(path_, [&](FakeHidInterface& entry) {
        const auto found = entry.featureAnswers.find(data[0]);
        if (found != entry.featureAnswers.end()) {
            answer = found->second;
        }
    });
    if (!answer) {
        state_->End(call, false);
        return FailWith(present ? EIO : ENODEV);
    }
    // A longer answer is cut to the buffer: a 3-byte answer in a 2-byte buffer copies 2 bytes. A
    // shorter answer leaves the rest of the buffer untouched.
    const std::size_t copied = std::min(length, answer->size());
    std::memcpy(data, answer->data(), copied);
    // The bytes handed back replace the log entry's data, so a test sees the answer that was
    // given.
    state_->End(call, true, data, copied);
    return true;
}

bool FakeHidHandle::SetFeature(const uint8_t* data, std::size_t length) {
    const std::size_t call = Begin(HidCall::kSetFeature, data, length);
    bool refused = false;
    const bool present = state_->WithInterface(
        path_, [&](FakeHidInterface& entry) { refused = entry.setFeatureFails; });
    const bool accepted = present && !refused;
    state_->End(call, accepted);
    return accepted || FailWith(present ? EIO : ENODEV);
}

}  // namespace fakes
