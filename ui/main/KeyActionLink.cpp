#include "ui/main/KeyActionLink.h"

void KeyActionLink::StartKeyEvents() {
    channel_.AddObserver(&engine_, &KeyActionEngine::OnFilterKeyEvent);
    // A missing driver leaves the device closed; the channel then idles.
    channel_.Device().Open();
    channel_.StartMonitor();
}
