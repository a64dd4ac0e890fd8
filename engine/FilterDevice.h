#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/EventFd.h"
#include "engine/FilterConnection.h"

// The program's handle on the filter driver's control device "\\.\vhidflt", which is the
// socket $VHID_ROOT/vhidflt here. The driver serves all requests on one read-write
// connection; a second and third connection for reading and writing only would carry
// nothing, so there is one.
//
// The device keeps the last diverted-key list it was given and hands it to the driver again on
// every (re)connection, so the driver never runs on an empty or stale list after a re-open or
// after it came back.
class FilterDevice {
public:
    static constexpr uint32_t kAccessMask = 0xC0000000;
    static constexpr const wchar_t* kDevicePath = L"\\\\.\\vhidflt";
    // Control requests are answered at once by a working driver; a hung one must not hold the
    // caller (the user-interface thread) for ever.
    static constexpr int kControlAnswerTimeoutMs = 3000;

    FilterDevice() = default;
    ~FilterDevice();
    FilterDevice(const FilterDevice&) = delete;
    FilterDevice& operator=(const FilterDevice&) = delete;

    // Makes sure the device is connected and the driver has the current list. A live
    // connection is kept: a fresh one would let the events between the two go astray. A dead
    // or missing one is replaced, the new one connected (and given the list) before the old
    // one is dropped. A missing driver leaves the device closed, silently.
    void Open();
    // Ends every wait on the device (through the cancel event) and drops the connection; no
    // reconnection until the next Open.
    void Close();
    // True while a live connection exists.
    bool IsOpen() const;
    // True between Open and Close, whether or not the driver is reachable right now.
    bool Wanted() const;
    // Connects again after the driver went away or was not there (Wanted only); true when the
    // device is open afterwards.
    bool Reconnect();

    // Keeps `list` as the current diverted-key list and sends it when the device is open;
    // true when the driver took it.
    bool SendDivertedKeys(const std::vector<uint8_t>& list);
    // While set, a new connection asks for key events (the two start requests) before it is
    // given the list: a listed key is withheld from the system at once, so it must be the
    // program's from that moment on.
    void SetMonitoring(bool monitoring);

    // 1 when the driver completed the request, else 0 (no device, failed or cancelled). At
    // most outputSize bytes of the answer are copied to `output`.
    int32_t Request(uint32_t code, const void* input, uint32_t inputSize, void* output,
                    uint32_t outputSize);
    // The request's output when the driver completed it; `abandon` as in
    // FilterConnection::Transact. Without a limit the answer is awaited until it comes, the
    // connection ends or CancelWaits.
    std::optional<std::vector<uint8_t>> Call(uint32_t code, const void* input, uint32_t inputSize,
                                             uint32_t outputCapacity,
                                             const std::function<bool()>& abandon = {},
                                             int answerTimeoutMs = kControlAnswerTimeoutMs);
    // Ends the wait of every pending request; the connection stays.
    void CancelWaits();

private:
    std::shared_ptr<FilterConnection> Connection() const;
    // Connects a new connection, gives it the list and puts it in place of the old one.
    bool ConnectAfresh();
    bool SendList(FilterConnection& connection);
    // True when the driver completed the request.
    bool Completed(FilterConnection& connection, uint32_t code, const std::vector<uint8_t>& input);

    mutable std::mutex mutex_;
    // Serialises (re)connections and list changes, so a list never goes to a connection that
    // is about to be replaced by one that got an older list.
    std::mutex linkMutex_;
    std::shared_ptr<FilterConnection> readWrite_;
    EventFd readWriteCancel_;
    std::wstring path_;
    bool wanted_ = false;
    bool monitoring_ = false;
    std::vector<uint8_t> divertedList_;
};
