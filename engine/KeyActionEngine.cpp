#include "engine/KeyActionEngine.h"

#include <algorithm>

#include "engine/DivertedKeyList.h"
#include "platform/FilterProtocol.h"

namespace {

constexpr uint16_t kPageKeyboard = 0x07;
constexpr int32_t kEndless = -1;
constexpr uint32_t kIdleWaitMs = 2;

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

}  // namespace

KeyActionEngine::KeyActionEngine(const KeyRecordTable& table, VHidev& output, FilterDevice& filter,
                                 IClock& clock)
    : table_(table), output_(output), filter_(filter), player_(clock) {
    player_.SetRunCallback(this, &KeyActionEngine::PlayCurrentRecord);
}

KeyActionEngine::~KeyActionEngine() {
    StopPlayer();
}

void KeyActionEngine::StopPlayer() {
    player_.Stop();
}

bool KeyActionEngine::PlayerRunning() const {
    return player_.HasWorker();
}

int32_t KeyActionEngine::OnFilterKeyEvent(uint16_t usagePage, uint16_t usage, bool pressed) {
    const uint32_t code = static_cast<uint32_t>(usagePage) << 16 | usage;
    if (ApplyStopRule(code, pressed)) {
        return 0;
    }
    for (const KeyRecord& record : table_.Records()) {
        if (record.code == code) {
            Perform(record, pressed);
        }
    }
    return 0;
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

void KeyActionEngine::Perform(const KeyRecord& record, bool pressed) {
    if (record.play == kPlayRemap) {
        if (!record.steps.empty()) {
            const uint32_t stepCode = record.steps.front().code;
            output_.SendUsage(static_cast<uint16_t>(stepCode >> 16),
                              static_cast<uint16_t>(stepCode & 0xFFFF), pressed);
        }
    } else if (StartsPlayer(record.play) && pressed) {
        player_.Stop();
        StartRecord(record);
    }
}

void KeyActionEngine::StartRecord(const KeyRecord& record) {
    {
        ThreadLock lock(player_);
        currentRecord_ = record;
    }
    player_.Start(this);
}

int32_t KeyActionEngine::PlayCurrentRecord(IEasyThread* thread, void* /*context*/) {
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
        thread->WaitQuit(kIdleWaitMs);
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
            thread.WaitQuit(std::max<uint32_t>(step.delay, 1));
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
    if (!filter_.IsOpen()) {
        return;
    }
    const DivertedKeyList list = BuildDivertedKeyList(table_.Records());
    filter_.Request(filterproto::kSetDivertedKeys, list.data(), static_cast<uint32_t>(list.size()),
                    nullptr, 0);
}
