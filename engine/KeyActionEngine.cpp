#include "engine/KeyActionEngine.h"

#include <algorithm>

#include "engine/DivertedKeyList.h"
#include "engine/RealtimeScheduling.h"

namespace {

constexpr uint16_t kPageKeyboard = 0x07;
constexpr int32_t kEndless = -1;

class ThreadLock {
public:
    explicit ThreadLock(IEasyThread& thread) : thread_(thread) { thread_.Lock(); }
    ~ThreadLock() { thread_.Unlock(); }
    ThreadLock(const ThreadLock&) = delete;
    ThreadLock& operator=(const ThreadLock&) = delete;

private:
    IEasyThread& thread_;
};

bool StartsPlayer(int32_t play) {
    return (play >= KeyActionEngine::kPlayCounted && play <= KeyActionEngine::kPlayUntilAnyKey) ||
           play == KeyActionEngine::kPlayOnce;
}

// Passes of a record: a repeat below -1 has no sensible count and plays nothing; play mode 8
// has no stop rule of its own, so it plays once through.
int32_t PassCount(const KeyRecord& record) {
    switch (record.play) {
        case KeyActionEngine::kPlayCounted:
            return record.repeat < kEndless ? 0 : record.repeat;
        case KeyActionEngine::kPlayWhileHeld:
        case KeyActionEngine::kPlayToggle:
        case KeyActionEngine::kPlayUntilOtherKey:
        case KeyActionEngine::kPlayUntilAnyKey:
            return kEndless;
        case KeyActionEngine::kPlayOnce:
            return 1;
        default:
            return 0;
    }
}

// When the step after one sent at `nowUs` is due. Each step is due its delay after the last
// one was due, not after the last one went out: a relative wait would add the time of every
// write and every late wake-up to all later steps. A step sent later than the next one was
// due (the thread was kept off the processor) starts the schedule afresh rather than have the
// steps it missed go out at once.
uint64_t NextStepDue(uint64_t dueUs, uint32_t delayMs, uint64_t nowUs) {
    const uint64_t delayUs = uint64_t{std::max<uint32_t>(delayMs, 1)} * 1000;
    return dueUs + delayUs < nowUs ? nowUs + delayUs : dueUs + delayUs;
}

}  // namespace

KeyActionEngine::KeyActionEngine(const KeyRecordTable& table, VHidev& output,
                                 FilterChannel& channel, IClock& clock)
    : table_(table), output_(output), channel_(channel), clock_(clock), player_(clock) {
    player_.SetRunCallback(this, &KeyActionEngine::PlayCurrentRecord);
    channel_.SetLinkListener(this);
}

KeyActionEngine::~KeyActionEngine() {
    channel_.RemoveObserver(this, &KeyActionEngine::OnFilterKeyEvent);
    channel_.SetLinkListener(nullptr);
    ReleaseHeldKeys();
}

void KeyActionEngine::OnFilterLinkLost() {
    ReleaseHeldKeys();
}

void KeyActionEngine::ReleaseHeldKeys() {
    std::lock_guard lock(eventMutex_);
    ReleaseHeldLocked();
}

void KeyActionEngine::BeginProfileSwitch() {
    std::lock_guard lock(eventMutex_);
    ReleaseHeldLocked();
    switchingFrom_ = table_.Records();
}

void KeyActionEngine::FinishProfileSwitch() {
    std::lock_guard lock(eventMutex_);
    switchingFrom_.reset();
    ReleaseHeldLocked();
}

void KeyActionEngine::ReleaseHeldLocked() {
    StopPlayer();
    {
        // A stop rule of modes 5 and 6 that has not fired would swallow the next press.
        ThreadLock lock(player_);
        currentRecord_.play = 0;
    }
    for (const auto& [source, sent] : heldRemaps_) {
        for (const uint32_t code : sent) {
            SendCode(output_, code, false);
        }
    }
    heldRemaps_.clear();
}

void KeyActionEngine::SendCode(VHidev& output, uint32_t code, bool pressed) {
    output.SendUsage(static_cast<uint16_t>(code >> 16), static_cast<uint16_t>(code & 0xFFFF),
                     pressed);
}

void KeyActionEngine::StopPlayer() {
    player_.Stop();
}

bool KeyActionEngine::PlayerRunning() const {
    return player_.HasWorker();
}

int32_t KeyActionEngine::OnFilterKeyEvent(uint16_t usagePage, uint16_t usage, bool pressed) {
    const uint32_t code = static_cast<uint32_t>(usagePage) << 16 | usage;
    std::lock_guard lock(eventMutex_);
    if (ApplyStopRule(code, pressed)) {
        return 0;
    }
    // The release of a re-mapped key undoes its press even when the key's record changed or
    // went away meanwhile; walking today's records could release something else or nothing.
    if (!pressed && ReleaseRemapped(code)) {
        return 0;
    }
    std::vector<uint32_t> sent;
    for (const KeyRecord& record : switchingFrom_ ? *switchingFrom_ : table_.Records()) {
        if (record.code == code) {
            if (const uint32_t sentCode = Perform(record, pressed)) {
                sent.push_back(sentCode);
            }
        }
    }
    if (pressed && !sent.empty()) {
        PressRemapped(code, sent);
    }
    return 0;
}

void KeyActionEngine::PressRemapped(uint32_t code, const std::vector<uint32_t>& sent) {
    std::vector<uint32_t>& held = heldRemaps_[code];
    // A repeated press after the record changed: what the first press sent must not stay held.
    for (const uint32_t old : held) {
        if (std::find(sent.begin(), sent.end(), old) == sent.end()) {
            SendCode(output_, old, false);
        }
    }
    held = sent;
}

bool KeyActionEngine::ReleaseRemapped(uint32_t code) {
    const auto it = heldRemaps_.find(code);
    if (it == heldRemaps_.end()) {
        return false;
    }
    for (const uint32_t sentCode : it->second) {
        SendCode(output_, sentCode, false);
    }
    heldRemaps_.erase(it);
    return true;
}

bool KeyActionEngine::ApplyStopRule(uint32_t code, bool pressed) {
    int32_t play = 0;
    uint32_t playingCode = 0;
    {
        ThreadLock lock(player_);
        play = currentRecord_.play;
        playingCode = currentRecord_.code;
    }
    bool stop = false;
    bool taken = false;
    switch (play) {
        case kPlayWhileHeld:
            stop = taken = !pressed && code == playingCode;
            break;
        case kPlayToggle:
            stop = taken = pressed && code == playingCode;
            break;
        case kPlayUntilOtherKey:
            taken = pressed;
            stop = pressed && code != playingCode;
            break;
        case kPlayUntilAnyKey:
            stop = taken = pressed;
            break;
        default:
            break;
    }
    if (stop) {
        player_.Stop();
        if (play == kPlayUntilOtherKey || play == kPlayUntilAnyKey) {
            ThreadLock lock(player_);
            currentRecord_.play = 0;
        }
    }
    return taken;
}

uint32_t KeyActionEngine::Perform(const KeyRecord& record, bool pressed) {
    if (record.play == kPlayRemap) {
        if (!record.steps.empty()) {
            const uint32_t stepCode = record.steps.front().code;
            SendCode(output_, stepCode, pressed);
            return stepCode;
        }
    } else if (StartsPlayer(record.play) && pressed) {
        player_.Stop();
        StartRecord(record);
    }
    return 0;
}

void KeyActionEngine::StartRecord(const KeyRecord& record) {
    {
        ThreadLock lock(player_);
        currentRecord_ = record;
    }
    player_.Start(this);
}

int32_t KeyActionEngine::PlayCurrentRecord(IEasyThread* thread, void* /*context*/) {
    EnsureRealtimeScheduling();
    TightenTimerSlack();
    std::vector<MacroStep> steps;
    uint32_t code = 0;
    int32_t passes = 0;
    {
        ThreadLock lock(*thread);
        steps = currentRecord_.steps;
        code = currentRecord_.code;
        passes = PassCount(currentRecord_);
    }
    if (code == 0 || passes == 0) {
        // Idle between macros: a new macro always comes with a Stop first, which ends this.
        thread->WaitQuit(kWaitQuitForever);
        return 0;
    }
    PlayPasses(*thread, steps, passes);
    {
        ThreadLock lock(*thread);
        currentRecord_.code = 0;
    }
    ReleasePressed(steps);
    return 0;
}

void KeyActionEngine::PlayPasses(IEasyThread& thread, const std::vector<MacroStep>& steps,
                                 int32_t passes) {
    if (steps.empty()) {
        // Passes without output take no time: an endless one waits for its stop instead of
        // spinning a core.
        if (passes == kEndless) {
            thread.WaitQuit(kWaitQuitForever);
        }
        return;
    }
    uint64_t dueUs = clock_.NowUs();
    while (passes != 0 && !thread.IsStopping()) {
        if (passes != kEndless) {
            --passes;
        }
        for (const MacroStep& step : steps) {
            if (thread.IsStopping()) {
                return;
            }
            // Macro steps always act as keyboard keys, whatever page their code names.
            output_.SendUsage(kPageKeyboard, static_cast<uint16_t>(step.code & 0xFF),
                              step.state != 0);
            dueUs = NextStepDue(dueUs, step.delay, clock_.NowUs());
            thread.WaitQuitUntil(dueUs);
        }
    }
}

void KeyActionEngine::ReleasePressed(const std::vector<MacroStep>& steps) {
    for (const MacroStep& step : steps) {
        if (step.state != 0) {
            output_.SendUsage(kPageKeyboard, static_cast<uint16_t>(step.code & 0xFF), false);
        }
    }
}

void KeyActionEngine::UpdateFilterKeys() {
    const DivertedKeyList list = BuildDivertedKeyList(table_.Records());
    channel_.Device().SendDivertedKeys({list.begin(), list.end()});
}
