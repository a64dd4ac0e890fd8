#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform {

// The temporary files of crash-safe saves: "<file name>.save-XXXXXX" beside the saved file. A
// save holds an exclusive lock on its temporary file from creation until the rename, so a
// temporary file whose lock can be taken was left by a save that died.

struct SaveTemp {
    int fd = -1;  // open for writing and locked; the caller closes it
    std::string path;
};

// A fresh locked temporary file for `target`. With `keepMode` it gets exactly those permission
// bits; without, 0644 less the umask, as any new file would.
std::optional<SaveTemp> CreateSaveTemp(const std::string& target,
                                       const std::optional<mode_t>& keepMode);

// Removes the temporary files that earlier saves of `target` left behind when they died; the
// temporary file of a save still under way is left alone.
void RemoveStaleSaveTemps(const std::string& target);

}  // namespace platform
