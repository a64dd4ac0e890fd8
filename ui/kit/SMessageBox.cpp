#include "ui/kit/SMessageBox.h"

#include <QMessageBox>

#include <array>

#include "ui/kit/SApplication.h"
#include "ui/kit/SHostDialog.h"
#include "ui/kit/Text.h"

namespace kit {
namespace {

constexpr const wchar_t* kLayout = L"LAYOUT:SYS_XML_MSGBOX";

class MessageBoxDialog : public SHostDialog {
public:
    MessageBoxDialog(std::wstring text, std::wstring caption, MessageButtons buttons)
        : SHostDialog(kLayout),
          text_(std::move(text)),
          caption_(std::move(caption)),
          buttons_(buttons) {}

protected:
    void OnInitDialog() override {
        SetWindowText(caption_);
        if (Control* title = FindChildByName(L"msgtitle")) {
            title->SetWindowText(caption_);
        }
        if (Control* message = FindChildByName(L"msgtext")) {
            message->SetWindowText(text_);
        }
        struct Choice {
            const wchar_t* text;
            int result;
        };
        const std::array<Choice, 2> choices = {Choice{L"OK", kIdOk}, Choice{L"Cancel", kIdCancel}};
        const std::size_t shown = buttons_ == MessageButtons::Ok ? 1 : 2;
        const std::array<const wchar_t*, 3> names = {L"button1st", L"button2nd", L"button3rd"};
        for (std::size_t i = 0; i < names.size(); ++i) {
            Control* button = FindChildByName(names[i]);
            if (!button) {
                continue;
            }
            button->Widget().setVisible(i < shown);
            if (i < shown) {
                button->SetWindowText(choices[i].text);
                button->SetUserData(choices[i].result);
                button->Subscribe(EventKind::Command, this, &MessageBoxDialog::OnButton);
            }
        }
    }

private:
    bool OnButton(Event& event) {
        EndDialog(static_cast<int>(event.sender->GetUserData()));
        return true;
    }

    std::wstring text_;
    std::wstring caption_;
    MessageButtons buttons_;
};

int SystemMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption,
                     MessageButtons buttons) {
    const auto standard =
        buttons == MessageButtons::Ok ? QMessageBox::Ok : QMessageBox::Ok | QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Warning, ToQString(caption), ToQString(text), standard, owner);
    return box.exec() == QMessageBox::Ok ? kIdOk : kIdCancel;
}

}  // namespace

int SMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption,
                MessageButtons buttons) {
    SApplication* app = SApplication::Current();
    if (!app || app->Resources().FilePath(kLayout).empty()) {
        return SystemMessageBox(owner, text, caption, buttons);
    }
    MessageBoxDialog dialog(text, caption, buttons);
    return dialog.DoModal(owner);
}

}  // namespace kit
