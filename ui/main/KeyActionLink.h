#pragma once

#include "engine/FilterChannel.h"
#include "engine/KeyActionEngine.h"
#include "ui/main/MainPorts.h"

// The key redirection as the main window drives it: the key action engine observes the filter
// channel and plays macros on its own player thread (wired when the engine is built).
class KeyActionLink final : public IKeyActions {
public:
    KeyActionLink(FilterChannel& channel, KeyActionEngine& engine)
        : channel_(channel), engine_(engine) {}

    void StartKeyEvents() override;
    void ReopenFilterDevice() override { channel_.Device().Open(); }
    void UpdateFilterKeys() override { engine_.UpdateFilterKeys(); }
    void StopPlayer() override { engine_.StopPlayer(); }

private:
    FilterChannel& channel_;
    KeyActionEngine& engine_;
};
