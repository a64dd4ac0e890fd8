/*
 * Maps each ProfileError to the English sentence shown or printed for it.
 */
#include "profiles/ProfileError.h"

const char* ProfileErrorText(ProfileError error) {
    // Each enumerator has its own case and returns at once, so the order of the cases does not
    // matter.
    switch (error) {
        case ProfileError::kNone:
            return "Done.";
        case ProfileError::kNameEmpty:
            return "A profile needs a name.";
        case ProfileError::kNameTooLong:
            // The 64 is kMaxProfileNameLength. CheckProfileName returns this same error when a
            // name's UTF-8 form is longer than 255 bytes.
            return "A profile name has at most 64 characters.";
        case ProfileError::kNameHasSlash:
            return "A profile name cannot contain '/'.";
        case ProfileError::kNameStartsWithDot:
            return "A profile name cannot begin with '.'.";
        case ProfileError::kNameHasControl:
            return "A profile name cannot contain control characters.";
        case ProfileError::kNameHasOuterBlank:
            return "A profile name cannot begin or end with a blank.";
        case ProfileError::kNoSuchProfile:
            return "There is no profile of that name.";
        case ProfileError::kAlreadyExists:
            return "A profile of that name exists already.";
        case ProfileError::kLastProfile:
            return "The last profile cannot be deleted.";
        case ProfileError::kBusy:
            return "The program is waiting for an answer in another window; close it first.";
        case ProfileError::kFileSystem:
            return "The profile files could not be written.";
    }
    // Reached only for a value outside the enumerators, since every named value returns above.
    return "Unknown error.";
}
