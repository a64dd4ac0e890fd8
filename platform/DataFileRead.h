#pragma once

#include <pugixml.hpp>

#include <string>

namespace platform {

// How a data file came in. A table whose file did not load falls back to its defaults; it may
// write them over the path unless the damaged file is still there.
enum class DataFileLoad {
    kLoaded,
    kMissing,     // no file yet (the first start): nothing to keep, nothing told
    kSetAside,    // unreadable or damaged, moved aside and traced
    kStillThere,  // unreadable or damaged, and it could not be moved aside (traced): the
                  // caller must not write over it now
};

// A saved empty table is a file without elements, which the parser calls malformed.
enum class EmptyFile { kDamaged, kEmptyTable };

// Reads the data file at `path` into `document`. A file that exists but cannot be read (another
// owner's, as a run under sudo leaves it) or parsed is renamed to "<path>.damaged-<time>"
// (SetDamagedFileAside) and traced ("load: ..."), so the defaults that take its place never
// replace it: a later save would otherwise lose the user's settings without a word.
DataFileLoad ReadDataFile(pugi::xml_document& document, const std::wstring& path,
                          EmptyFile empty = EmptyFile::kDamaged);

}  // namespace platform
