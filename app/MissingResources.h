#pragma once

namespace kit {
class SApplication;
}

// The exit code then: the one the program ends with whenever its window goes.
constexpr int kExitWithoutResources = 1;

// True when the resource folder holds the main window's layout. Otherwise the program could
// only show a blank window: it says so in the system's message box (no picture or text of its
// own can be loaded) and the start-up ends.
bool ResourceFolderUsable(const kit::SApplication& app);
