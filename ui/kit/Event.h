#pragma once

#include <string>

namespace kit {

class Control;

// The kinds of event a control fires. Key enter and language changed keep their numbers.
enum class EventKind : int {
    Command = 1,
    SelectionChange,
    SliderPosition,
    TextChange,
    TabPageChange,
    TabItemHover,
    TabItemLeave,
    KeyEnter = 10000500,
    LanguageChanged = 2025,
};

// The notification code of a text change event: the text has changed.
constexpr int kTextChangedCode = 0x0300;

// One event, handed to the sender's subscribers and then to its host window's handler.
struct Event {
    EventKind kind = EventKind::Command;
    Control* sender = nullptr;
    int id = 0;
    std::wstring name;
    int code = 0;       // text change: kTextChangedCode
    int oldIndex = -1;  // selection change, tab page change
    int newIndex = -1;  // selection change, tab page change
    int value = 0;      // slider position; tab item index for hover and leave
};

}  // namespace kit
