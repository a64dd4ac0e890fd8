#include "ui/main/WindowClassesEdit.h"

#include <QInputDialog>
#include <QMenu>

#include "app/WindowClasses.h"
#include "platform/Trace.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SMenu.h"

namespace {

QString Translated(std::wstring_view text) {
    kit::SApplication* app = kit::SApplication::Current();
    return QString::fromStdWString(app ? app->Translators().Translate(L"", text)
                                       : std::wstring(text));
}

}  // namespace

void MarkWindowClassesUnavailable(QMenu& menu, int command) {
    for (QAction* action : menu.actions()) {
        if (kit::SMenu::CommandOf(action) == command) {
            action->setText(Translated(L"Window classes: only on an X11 desktop"));
            action->setEnabled(false);
        }
    }
}

bool EditWindowClasses(QWidget& parent, const std::wstring& profile,
                       const std::filesystem::path& profileFolder) {
    QString text;
    for (const std::string& name : ReadWindowClasses(profileFolder)) {
        text += QString::fromStdString(name) + QLatin1Char('\n');
    }
    bool ok = false;
    const QString label = Translated(
        L"While a window of one of these classes is active (one a "
        L"line, as WM_CLASS names it), this profile is active:");
    text = QInputDialog::getMultiLineText(
        &parent,
        Translated(L"Window classes of") +
            QStringLiteral(" \"%1\"").arg(QString::fromStdWString(profile)),
        label, text, &ok);
    if (!ok) {
        return true;
    }
    if (!WriteWindowClasses(profileFolder, WindowClassesFromText(text.toStdString()))) {
        platform::Trace("profiles: cannot write the window classes of %s\n",
                        profileFolder.string().c_str());
        return false;
    }
    return true;
}
