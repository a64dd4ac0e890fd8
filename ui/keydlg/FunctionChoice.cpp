/*
 * Checks and sets the key function chosen in a MacroLibrary against the AppConfig lists. The
 * library's type decides which selection matters: a macro group, a captured key code, a media key
 * index or a key combination index. FindChoiceProblem reports why that selection would do nothing,
 * and ChoiceProblemText words the reason. ChooseRecordFunction loads an existing KeyRecord into
 * those selections, and ClearChoices resets them to the values FindChoiceProblem treats as unset.
 */
#include "ui/keydlg/FunctionChoice.h"

#include <algorithm>

#include "config/AppConfig.h"
#include "keymap/MacroLibrary.h"

namespace {

// These are the values of the library's and the record's type field; any other value is
// UnknownKind.
enum Kind : int32_t { kMacro = 0, kSingleKey = 1, kMediaKey = 2, kFunctionKey = 3 };

template <typename List>
bool InRange(int32_t index, const List& list) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

// The index of the first entry that `matches`, or -1.
template <typename List, typename Match>
int32_t IndexWhere(const List& list, Match matches) {
    const auto found = std::find_if(list.begin(), list.end(), matches);
    return found == list.end() ? -1 : static_cast<int32_t>(found - list.begin());
}

ChoiceProblem MacroProblem(const MacroLibrary& library) {
    // Index -1 asks the library for its selected group, the same convention as the group list's
    // GetGroup.
    const MacroGroup* group = library.GetGroup(-1);
    if (!group) {
        return ChoiceProblem::NoGroup;
    }
    return group->steps.empty() ? ChoiceProblem::EmptyGroup : ChoiceProblem::None;
}

ChoiceProblem CombinationProblem(const MacroLibrary& library, const AppConfig& config) {
    // -1, the cleared value, is out of range and so reports NoCombination.
    if (!InRange(library.function, config.combinationKeys)) {
        return ChoiceProblem::NoCombination;
    }
    return config.combinationKeys[static_cast<std::size_t>(library.function)].keys.empty()
               ? ChoiceProblem::EmptyCombination
               : ChoiceProblem::None;
}

// Of groups with the record's name, the one whose steps the key still plays comes first.
int32_t FindRecordGroup(const MacroLibrary& library, const KeyRecord& record) {
    // Example: with groups A, B, A and a record naming A, the second A is returned if its steps
    // equal the record's, else the first A; -1 when no group has the name.
    int32_t byName = -1;
    for (int32_t i = 0; i < library.GroupCount(); ++i) {
        const MacroGroup& group = *library.GetGroup(i);
        if (group.name != record.group) {
            continue;
        }
        if (group.steps == record.steps) {
            return i;
        }
        byName = byName < 0 ? i : byName;
    }
    return byName;
}

uint32_t FirstStepCode(const KeyRecord& record) {
    // 0 for a record without steps, which a single key then reports as NoSingleKey.
    return record.steps.empty() ? 0 : record.steps.front().code;
}

}  // namespace

ChoiceProblem FindChoiceProblem(const MacroLibrary& library, const AppConfig& config) {
    switch (library.type) {
        case kMacro:
            return MacroProblem(library);
        case kSingleKey:
            return library.skcode == 0 ? ChoiceProblem::NoSingleKey : ChoiceProblem::None;
        case kMediaKey:
            // Only the index is checked, not the media entry's contents.
            return InRange(library.media, config.functionKeys) ? ChoiceProblem::None
                                                               : ChoiceProblem::NoMediaKey;
        case kFunctionKey:
            return CombinationProblem(library, config);
        default:
            return ChoiceProblem::UnknownKind;
    }
}

const wchar_t* ChoiceProblemText(ChoiceProblem problem) {
    switch (problem) {
        case ChoiceProblem::NoGroup:
            return L"No macro group is selected, so the key would do nothing. Select or add a "
                   L"group first.";
        case ChoiceProblem::EmptyGroup:
            return L"The selected macro group has no steps, so the key would do nothing. Record "
                   L"its steps first.";
        case ChoiceProblem::NoSingleKey:
            return L"No key was pressed yet, so the key would do nothing. Press the key it "
                   L"should act as first.";
        case ChoiceProblem::NoMediaKey:
            return L"No media command is chosen, so the key would do nothing. Choose one first.";
        case ChoiceProblem::NoCombination:
            return L"No key combination is chosen, so the key would do nothing. Choose one first.";
        case ChoiceProblem::EmptyCombination:
            return L"This key combination holds no keys, so the key would do nothing. Choose "
                   L"another one.";
        case ChoiceProblem::UnknownKind:
            return L"No kind of function is chosen, so the key would do nothing. Choose a page "
                   L"first.";
        case ChoiceProblem::None:
            break;
    }
    // None has no message.
    return L"";
}

void ChooseRecordFunction(MacroLibrary& library, const AppConfig& config, const KeyRecord& record) {
    // The kind is taken over for every type, even one the switch ignores, which FindChoiceProblem
    // then reports as UnknownKind.
    library.type = record.type;
    const uint32_t code = FirstStepCode(record);
    switch (record.type) {
        case kMacro:
            library.group = FindRecordGroup(library, record);
            library.repeat = record.repeat;
            library.playValue = record.play;
            break;
        case kSingleKey:
            library.skcode = static_cast<int32_t>(code);
            break;
        case kMediaKey: {
            // Both the first step's code and the group name must match; with no match the previous
            // media choice is kept.
            const int32_t media = IndexWhere(config.functionKeys, [&](const FunctionKeyEntry& e) {
                return e.code == code && e.name == record.group;
            });
            library.media = media < 0 ? library.media : media;
            break;
        }
        case kFunctionKey: {
            // Matched by name alone; with no match the previous combination stays chosen.
            const int32_t function =
                IndexWhere(config.combinationKeys,
                           [&](const CombinationKeyEntry& e) { return e.name == record.group; });
            library.function = function < 0 ? library.function : function;
            break;
        }
        default:
            break;
    }
}

void ClearChoices(MacroLibrary& library) {
    // skcode 0, media -1 and function -1 are what FindChoiceProblem reports as NoSingleKey,
    // NoMediaKey and NoCombination.
    library.group = -1;
    library.skcode = 0;
    library.media = -1;
    library.function = -1;
}
