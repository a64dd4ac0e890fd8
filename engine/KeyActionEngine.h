#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/Clock.h"
#include "engine/EasyThread.h"
#include "engine/FilterChannel.h"
#include "engine/VHidev.h"
#include "keymap/KeyRecord.h"
#include "keymap/KeyRecordTable.h"

// Performs the functions assigned to keys: re-mapped keys pass straight on to the virtual
// device, macros play on the player thread under their play mode's repeat and stop rules. The
// main window owns one and adds OnFilterKeyEvent as its observer of the channel.
//
// A re-mapped key's release undoes exactly what its press sent, whatever happened to the
// key's record in between. When the link to the filter driver is lost, the running macro
// stops and every key the engine holds is let go: their releases will not come.
//
// A profile switch replaces the records and, a moment later, the driver's list. Between the
// two the driver still withholds the old profile's keys, so the engine acts on the old records
// until the switch hands over; the hand-over stops whatever they started and lets go of what
// they hold, at one point no key event falls into.
class KeyActionEngine : private HidUsbFilter::IFilterLinkListener {
public:
    // Play modes of a KeyRecord.
    static constexpr int32_t kPlayRemap = 1;
    static constexpr int32_t kPlayCounted = 2;
    static constexpr int32_t kPlayWhileHeld = 3;
    static constexpr int32_t kPlayToggle = 4;
    static constexpr int32_t kPlayUntilOtherKey = 5;
    static constexpr int32_t kPlayUntilAnyKey = 6;
    static constexpr int32_t kPlayOnce = 8;

    // Becomes the channel's link listener. The channel must outlive the engine (the main
    // window destroys the engine, with its player thread, before the channel).
    KeyActionEngine(const KeyRecordTable& table, VHidev& output, FilterChannel& channel,
                    IClock& clock = SteadyClock());
    // Takes its observer and link listener off the channel (waiting for a call in progress),
    // then stops the player and lets go of every held key: no key event can reach a
    // destroyed engine.
    ~KeyActionEngine() override;
    KeyActionEngine(const KeyActionEngine&) = delete;
    KeyActionEngine& operator=(const KeyActionEngine&) = delete;

    // The filter channel observer; never consumes the event (always 0).
    int32_t OnFilterKeyEvent(uint16_t usagePage, uint16_t usage, bool pressed);
    // The player thread's run callback: plays the current record once through; always 0.
    int32_t PlayCurrentRecord(IEasyThread* thread, void* context);
    // Sends the list of re-assigned keys to the filter driver, when it is open. The filter
    // device keeps it and gives it to the driver again after every (re)connection.
    void UpdateFilterKeys();
    // Ends a playing macro (its keys released) and the player thread.
    void StopPlayer();
    bool PlayerRunning() const;
    // Stops the macro and releases every re-mapped key still held. For whoever takes the key
    // events away from the engine (the key function dialog's observer consumes them, so the
    // releases of keys held now would never arrive); also run when the filter link is lost.
    void ReleaseHeldKeys();
    // A profile switch begins: as ReleaseHeldKeys, and key events keep acting on the records
    // of now until FinishProfileSwitch, whatever the table is given meanwhile.
    void BeginProfileSwitch();
    // Key events act on the table's records again (the new profile's, once the new list went
    // to the driver); what the old records started meanwhile stops, and what they hold is
    // let go, under the same lock as the key events.
    void FinishProfileSwitch();

private:
    void OnFilterLinkLost() override;
    // ReleaseHeldKeys with eventMutex_ held.
    void ReleaseHeldLocked();
    // Re-mapped keys: on a press remembers what was sent for the source key, on a release
    // sends the release of exactly that. False for a release with nothing remembered.
    void PressRemapped(uint32_t code, const std::vector<uint32_t>& sent);
    bool ReleaseRemapped(uint32_t code);
    static void SendCode(VHidev& output, uint32_t code, bool pressed);

    // True when the event was taken by the stop rule of the last started macro.
    bool ApplyStopRule(uint32_t code, bool pressed);
    // Returns the code a re-mapped record sent (0: none).
    uint32_t Perform(const KeyRecord& record, bool pressed);
    void StartRecord(const KeyRecord& record);
    void PlayPasses(IEasyThread& thread, const std::vector<MacroStep>& steps, int32_t passes);
    void ReleasePressed(const std::vector<MacroStep>& steps);

    const KeyRecordTable& table_;
    VHidev& output_;
    FilterChannel& channel_;
    IClock& clock_;
    EasyThread player_;
    // Held for each key event and for each release of everything held, so a release never
    // falls into the middle of an event that is about to start a macro or press a key. Taken
    // after the channel's observer list mutex, before the player's lock and the output's.
    std::mutex eventMutex_;
    // Source key code -> the codes its press sent, until its release. Under eventMutex_.
    std::map<uint32_t, std::vector<uint32_t>> heldRemaps_;
    // The records key events act on while a profile switch runs. Under eventMutex_.
    std::optional<KeyRecordList> switchingFrom_;
    // The copy of the record the player plays or played last; replaced under the player's Lock.
    KeyRecord currentRecord_;
};
