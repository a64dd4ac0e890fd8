#pragma once

#include <cstdint>

#include "lighting/KeyboardWriter.h"
#include "lighting/LightingCommands.h"

// The lighting, version and reset commands handed to the keyboard writer. A lighting report
// is built from the tables when it is asked for, so a burst of changes sends every value in
// turn, as it was set; the writer sends them in order and keeps the pacing between them.
// Everything a profile's lighting needs goes through here. Ask from the user-interface thread;
// ResendEffectLater may come from any thread. The queued jobs hold on to the commands and the
// writer, not to this object, which may go before the writer has sent them.
class LightingQueue {
public:
    LightingQueue(LightingCommands& commands, IKeyboardWriter& writer)
        : commands_(commands), writer_(writer) {}

    // -1 means the table's current slot; an index that resolves to no slot sends nothing.
    void SendEffectReport(int32_t index);
    void SendSideReport(int32_t index);
    // Reads the slot when its turn comes, as the delayed report always has.
    void ResendEffectLater(int32_t index);
    void SendFactoryReset();
    // The next paced report waits for the pacing time from the moment this is reached.
    void StampLastCommandTime();
    // Waits for the answer: it is shown, and checked, before anything else goes on.
    void QueryFirmwareVersion();

    // Read and forgotten on the asking thread; the query writes it while that thread waits.
    int32_t firmwareVersion() const { return commands_.firmwareVersion(); }
    void ForgetFirmwareVersion() { commands_.ForgetFirmwareVersion(); }

    IKeyboardWriter& writer() { return writer_; }

private:
    void PostPaced(const std::optional<lighting::Report>& report);

    LightingCommands& commands_;
    IKeyboardWriter& writer_;
};
