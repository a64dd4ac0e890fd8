#pragma once

#include <string>

#include "platform/linux/UniqueFd.h"

// An exclusive flock on a file in a folder that only this user can change: the folder is this
// user's and neither its group nor others may write it, and the file is this user's own. What
// another user planted there, or a folder others may write, is refused rather than trusted.
class FolderLock {
public:
    enum class Result { kHeld, kBusy, kFailed };
    // Whether the folder itself may be a symbolic link: in a folder that others share, a link is
    // what another user could have planted there.
    enum class Link { kFollow, kRefuse };

    // Takes the lock on `folder`/`name`, making the file (0600) when it is missing. kBusy: another
    // process holds it, still after `waitMs` (0: asked once). kFailed (traced): the folder or the
    // file cannot be trusted or made.
    Result Take(const std::string& folder, const std::string& name, Link link, int waitMs = 0);
    // Lets go of the lock; also done on destruction.
    void Release() { file_.Reset(); }

    bool Held() const { return file_.valid(); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    platform::UniqueFd file_;
};
