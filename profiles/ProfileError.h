#pragma once

// Why a profile operation was refused or failed. Names are user input that become folder
// names, so every way a name can be unfit has its own answer.
enum class ProfileError {
    kNone,
    kNameEmpty,
    kNameTooLong,
    kNameHasSlash,
    kNameStartsWithDot,
    kNameHasControl,
    kNameHasOuterBlank,
    kNoSuchProfile,
    kAlreadyExists,
    kLastProfile,
    kBusy,
    kFileSystem,
};

// The English text for the user; the window translates it, the command line prints it.
const char* ProfileErrorText(ProfileError error);
