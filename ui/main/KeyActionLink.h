#pragma once

#include "engine/FilterChannel.h"
#include "engine/KeyActionEngine.h"
#include "ui/main/MainPorts.h"

// The key redirection as the panels drive it: the filter channel's device and the key action
// engine with its macro player.
class KeyActionLink final : public IKeyActions {
public:
    KeyActionLink(FilterChannel& channel, KeyActionEngine& engine)
        : channel_(channel), engine_(engine) {}

    void ReopenFilterDevice() override { channel_.Device().Open(); }
    void UpdateFilterKeys() override { engine_.UpdateFilterKeys(); }
    void StopPlayer() override { engine_.StopPlayer(); }

private:
    FilterChannel& channel_;
    KeyActionEngine& engine_;
};
