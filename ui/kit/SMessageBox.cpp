#include "ui/kit/SMessageBox.h"

#include <QMessageBox>
#include <QStyle>

#include <array>

#include "platform/Trace.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SHostDialog.h"
#include "ui/kit/Text.h"

namespace kit {
namespace {

constexpr const wchar_t* kLayout = L"LAYOUT:SYS_XML_MSGBOX";

class MessageBoxDialog : public SHostDialog {
public:
    MessageBoxDialog(std::wstring text, std::wstring caption, MessageButtons buttons,
                     int defaultAnswer)
        : SHostDialog(kLayout),
          text_(std::move(text)),
          caption_(std::move(caption)),
          buttons_(buttons),
          defaultAnswer_(defaultAnswer) {}

protected:
    // On the first show, when the layout has been built and the owner is known.
    void OnInitWindow() override {
        SetWindowText(caption_);
        // A screen reader reads the question with the box, before the button that has the focus.
        SetReaderDescription(text_);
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
        // A default that is not among the buttons shown falls back to OK.
        const std::size_t focused = shown == 2 && defaultAnswer_ == kIdCancel ? 1 : 0;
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
            if (i == focused) {
                button->Widget().setFocus();  // Enter or Space gives it, Escape cancels
            }
        }
        FillIcon();
    }

private:
    // A layout that gives "msgicon" no picture of its own shows the system's warning sign.
    void FillIcon() {
        Control* icon = FindChildByName(L"msgicon");
        SApplication* app = SApplication::Current();
        if (!icon || icon->Style().skin || !app) {
            return;
        }
        constexpr const wchar_t* kSkinName = L"kit:msgicon_warning";
        if (!app->Skins().Find(kSkinName)) {
            const QSize size = icon->Widget().size().expandedTo(QSize(16, 16));
            const QPixmap sign = style()
                                     ->standardIcon(QStyle::SP_MessageBoxWarning)
                                     .pixmap(size, devicePixelRatio());
            app->Skins().Add(kSkinName, std::make_shared<SSkin>(sign, 1));
        }
        icon->SetAttribute(L"skin", kSkinName);
        icon->Widget().update();
    }

    bool OnButton(Event& event) {
        EndDialog(static_cast<int>(event.sender->GetUserData()));
        return true;
    }

    std::wstring text_;
    std::wstring caption_;
    MessageButtons buttons_;
    int defaultAnswer_;
};

int SystemMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption,
                     MessageButtons buttons, int defaultAnswer) {
    const auto standard =
        buttons == MessageButtons::Ok ? QMessageBox::Ok : QMessageBox::Ok | QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Warning, ToQString(caption), ToQString(text), standard, owner);
    if (buttons == MessageButtons::OkCancel) {
        box.setDefaultButton(defaultAnswer == kIdCancel ? QMessageBox::Cancel : QMessageBox::Ok);
    }
    return box.exec() == QMessageBox::Ok ? kIdOk : kIdCancel;
}

}  // namespace

int SMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption,
                MessageButtons buttons, int defaultAnswer) {
    // Traced as well, so that what the user was told shows in a log and to tests.
    platform::Trace("message box: %s: %s\n", pugi::as_utf8(caption).c_str(),
                    pugi::as_utf8(text).c_str());
    MessageBoxDialog dialog(text, caption, buttons, defaultAnswer);
    // A layout that is missing or does not load gives the system's box.
    if (!SApplication::Current() || !dialog.Create()) {
        return SystemMessageBox(owner, text, caption, buttons, defaultAnswer);
    }
    return dialog.DoModal(owner);
}

}  // namespace kit
