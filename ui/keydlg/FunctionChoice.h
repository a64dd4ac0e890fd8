#pragma once

#include "keymap/KeyRecord.h"

class AppConfig;
class MacroLibrary;

// What keeps the function chosen in the library (its `type` and the selection of that kind)
// from doing anything on a key. A key given such a function would be dead, so it is not
// assigned.
enum class ChoiceProblem {
    None,
    NoGroup,
    EmptyGroup,
    NoSingleKey,
    NoMediaKey,
    NoCombination,
    EmptyCombination,
    UnknownKind,
};

ChoiceProblem FindChoiceProblem(const MacroLibrary& library, const AppConfig& config);

// The message that tells the user why OK assigns nothing (English; translated on display).
const wchar_t* ChoiceProblemText(ChoiceProblem problem);

// Points the library's choices at what `record` does, so that the dialog shows the key's
// function and OK keeps it: the kind, and for a macro its group (-1 when no group of that name
// exists any more), repeat count and play mode value; the single key; the media key or key
// combination of the configuration (unchanged when the configuration lists it no more).
void ChooseRecordFunction(MacroLibrary& library, const AppConfig& config, const KeyRecord& record);

// Points the library's choices at nothing: no macro group, no captured key, no media key and no
// key combination. The kind of function and the macro's settings stay. For a key that has no
// function, so that the choices made for another key are not given to it by an OK.
void ClearChoices(MacroLibrary& library);
