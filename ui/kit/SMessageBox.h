#pragma once

#include <string>

class QWidget;

namespace kit {

// Buttons of a message box, and its answers.
enum class MessageButtons { Ok, OkCancel };
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// The kit's message box, built from the layout "LAYOUT:SYS_XML_MSGBOX" ("msgtitle", "msgicon",
// "msgtext", and the buttons "button1st", "button2nd"), centred on its owner (else on the
// screen); a QMessageBox when that layout is missing or does not load. The caption and text
// are traced.
// Answers kIdOk or kIdCancel (closing the box cancels). The button of `defaultAnswer` has the
// focus, so Enter or Space gives that answer: a question whose OK destroys something passes
// kIdCancel.
int SMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption,
                MessageButtons buttons, int defaultAnswer = kIdOk);

}  // namespace kit
