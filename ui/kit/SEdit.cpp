/*
 * Wraps QLineEdit as a kit control that reports every text change as a text-change event. The cue
 * text is kept untranslated in cueText_, so Retranslate can show it translated again in the new
 * language.
 */
#include "ui/kit/SEdit.h"

#include "ui/kit/Text.h"

namespace kit {

SEdit::SEdit(QWidget* parent) : QLineEdit(parent), Control(static_cast<QWidget&>(*this)) {
    AddClassTag(kTag);
    PaletteFollowsLook();
    connect(this, &QLineEdit::textChanged, this, [this] {
        Event event = MakeEvent(EventKind::TextChange);
        event.code = kTextChangedCode;
        FireEvent(event);
    });
}

std::wstring SEdit::GetWindowText() const {
    return ToWString(text());
}

void SEdit::Retranslate() {
    setPlaceholderText(ToQString(Translate(cueText_)));
    // The content is the user's and stays as it is.
}

bool SEdit::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"cueText")) {
        // The source is kept and its translation shown as the placeholder.
        cueText_ = std::wstring(value);
        setPlaceholderText(ToQString(Translate(cueText_)));
        return true;
    }
    if (IEquals(name, L"readOnly")) {
        // Any non-zero number makes the edit read-only; a value that does not parse counts as 0,
        // leaving it editable.
        setReadOnly(ParseInt(value).value_or(0) != 0);
        return true;
    }
    return Control::SetAttribute(name, value);
}

void SEdit::ShowText(const QString& text) {
    setText(text);
}

}  // namespace kit
