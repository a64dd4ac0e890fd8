#pragma once

#include <QLineEdit>

#include "ui/kit/Control.h"

namespace kit {

// Single-line edit ("edit"). Every change of its text, typed or set, fires the text change
// event with the code kTextChangedCode. Its text is shown as entered, never translated.
class SEdit : public QLineEdit, public Control {
public:
    static constexpr const wchar_t* kTag = L"edit";

    explicit SEdit(QWidget* parent = nullptr);

    std::wstring GetWindowText() const override;
    void Retranslate() override;
    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;

protected:
    void ShowText(const QString& text) override;
    bool TranslatesText() const override { return false; }
    bool TextNamesControl() const override { return false; }

private:
    std::wstring cueText_;
};

}  // namespace kit
