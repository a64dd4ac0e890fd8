#pragma once

#include <cstdint>
#include <vector>

#include "engine/Clock.h"
#include "engine/EasyThread.h"
#include "engine/FilterDevice.h"
#include "engine/VHidev.h"
#include "keymap/KeyRecord.h"
#include "keymap/KeyRecordTable.h"

// Performs the functions assigned to keys: re-mapped keys pass straight on to the virtual
// device, macros play on the player thread under their play mode's repeat and stop rules. The
// main window owns one and forwards its key event observer and player callback to it.
class KeyActionEngine {
public:
    // Play modes of a KeyRecord.
    static constexpr int32_t kPlayRemap = 1;
    static constexpr int32_t kPlayCounted = 2;
    static constexpr int32_t kPlayWhileHeld = 3;
    static constexpr int32_t kPlayToggle = 4;
    static constexpr int32_t kPlayUntilOtherKey = 5;
    static constexpr int32_t kPlayUntilAnyKey = 6;
    static constexpr int32_t kPlayOnce = 8;

    KeyActionEngine(const KeyRecordTable& table, VHidev& output, FilterDevice& filter,
                    IClock& clock = SteadyClock());
    // Stops the player, which releases what it pressed. The filter channel must no longer call
    // OnFilterKeyEvent by then (observer removed or channel destroyed), or it could start the
    // player again on a dying object.
    ~KeyActionEngine();
    KeyActionEngine(const KeyActionEngine&) = delete;
    KeyActionEngine& operator=(const KeyActionEngine&) = delete;

    // The filter channel observer; never consumes the event (always 0).
    int32_t OnFilterKeyEvent(uint16_t usagePage, uint16_t usage, bool pressed);
    // The player thread's run callback: plays the current record once through; always 0.
    int32_t PlayCurrentRecord(IEasyThread* thread, void* context);
    // Sends the list of re-assigned keys to the filter driver, when it is open.
    void UpdateFilterKeys();
    // Ends a playing macro (its keys released) and the player thread.
    void StopPlayer();
    bool PlayerRunning() const;

private:
    // True when the event was taken by the stop rule of the last started macro.
    bool ApplyStopRule(uint32_t code, bool pressed);
    void Perform(const KeyRecord& record, bool pressed);
    void StartRecord(const KeyRecord& record);
    void PlayPasses(IEasyThread& thread, const std::vector<MacroStep>& steps, int32_t passes);
    void ReleasePressed(const std::vector<MacroStep>& steps);

    const KeyRecordTable& table_;
    VHidev& output_;
    FilterDevice& filter_;
    EasyThread player_;
    // The copy of the record the player plays or played last; replaced under the player's Lock.
    KeyRecord currentRecord_;
};
