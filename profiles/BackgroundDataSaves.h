#pragma once

#include "platform/FileSaver.h"

// While it lives, the four tables hand their saves to a thread of their own, so that no save
// holds the user-interface thread on the disk; ending, it writes what is still queued (a change
// made right before the window closes is kept) and the tables write at once again.
class BackgroundDataSaves {
public:
    BackgroundDataSaves();
    ~BackgroundDataSaves();
    BackgroundDataSaves(const BackgroundDataSaves&) = delete;
    BackgroundDataSaves& operator=(const BackgroundDataSaves&) = delete;

    // Flushed by whatever reads or copies the data files.
    platform::IFileSaver& Saver() { return saver_; }

private:
    platform::BackgroundFileSaver saver_;
};
