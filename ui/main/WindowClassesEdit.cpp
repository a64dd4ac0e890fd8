/*
 * Labels the profile menu's window-classes entry and runs the dialog that edits a profile's window
 * classes. Texts go through the current application's translators when there is one.
 * EditWindowClasses loads the saved classes as one-a-line text, offers the open windows'
 * application names, and writes the edited text back only when the dialog is accepted.
 */
#include "ui/main/WindowClassesEdit.h"

#include <QMenu>

#include "platform/Trace.h"
#include "profiles/WindowClasses.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SMenu.h"
#include "ui/main/WindowClassesDialog.h"

namespace {

QString Translated(std::wstring_view text) {
    kit::SApplication* app = kit::SApplication::Current();
    // With no current application the untranslated text is shown as is.
    return QString::fromStdWString(app ? app->Translators().Translate(L"", text)
                                       : std::wstring(text));
}

// "following windows on sway", or "GNOME: enable the extension to follow windows".
QString FollowingState(const WindowFollowing& following) {
    const QString desktop = QString::fromStdWString(following.desktop);
    // An empty offExtension means windows are followed now; otherwise the desktop waits on its
    // extension.
    if (following.offExtension.empty()) {
        return QStringLiteral("%1 %2").arg(Translated(L"following windows on"), desktop);
    }
    return QStringLiteral("%1: %2").arg(desktop,
                                        Translated(L"enable the extension to follow windows"));
}

// The state, with how to enable the extension where it is off.
QString FollowingExplained(const WindowFollowing& following) {
    if (following.offExtension.empty()) {
        return FollowingState(following);
    }
    // The state is followed by how to enable the extension, with its id filled into the command.
    return QStringLiteral("%1 (%2)").arg(
        FollowingState(following),
        Translated(L"\"gnome-extensions enable %1\" or the Extensions app")
            .arg(QString::fromStdWString(following.offExtension)));
}

}  // namespace

void LabelWindowClassesEntry(QMenu& menu, int command, const WindowFollowing* following) {
    // Every action carrying the command is relabelled, not only the first; with no following it is
    // also disabled so it cannot be chosen.
    for (QAction* action : menu.actions()) {
        if (kit::SMenu::CommandOf(action) != command) {
            continue;
        }
        if (following) {
            action->setText(action->text() +
                            QStringLiteral(" (%1)").arg(FollowingState(*following)));
        } else {
            action->setText(Translated(L"Window classes: not available on this desktop"));
            action->setEnabled(false);
        }
    }
}

namespace {

// What the user picks from: the application id where the desktop gives one, else the class.
QStringList Applications(const std::vector<platform::WindowClass>& windows) {
    QStringList names;
    for (const platform::WindowClass& window : windows) {
        // The app id wins over the class name and the class name over the instance; a window with
        // all three empty adds nothing.
        const std::string& name = !window.appId.empty()  ? window.appId
                                  : !window.name.empty() ? window.name
                                                         : window.instance;
        // Duplicates are dropped and the first-seen order kept, so each application appears once
        // in the list.
        if (!name.empty() && !names.contains(QString::fromStdString(name))) {
            names.append(QString::fromStdString(name));
        }
    }
    return names;
}

}  // namespace

bool EditWindowClasses(QWidget& parent, const std::wstring& profile,
                       const std::filesystem::path& profileFolder,
                       const std::vector<platform::WindowClass>& openWindows,
                       const WindowFollowing& following) {
    // Each saved class ends with a newline, so a non-empty text always ends in one.
    QString text;
    for (const std::string& name : ReadWindowClasses(profileFolder)) {
        text += QString::fromStdString(name) + QLatin1Char('\n');
    }
    const WindowClassesDialog::Texts texts = {
        Translated(L"Window classes of") +
            QStringLiteral(" \"%1\"").arg(QString::fromStdWString(profile)),
        Translated(L"While a window of one of these applications is active (one a line, as "
                   L"WM_CLASS, the Wayland app_id or the desktop file names it), this profile "
                   L"is active:"),
        Translated(L"Applications of the windows open now:"), Translated(L"Add"),
        FollowingExplained(following)};
    WindowClassesDialog dialog(&parent, texts, text, Applications(openWindows));
    // Cancelling writes nothing and is not a failure, hence true.
    if (dialog.exec() != QDialog::Accepted) {
        return true;
    }
    // The edited text is parsed back into classes; a failed write is traced and reported as false.
    if (!WriteWindowClasses(profileFolder, WindowClassesFromText(dialog.Text().toStdString()))) {
        platform::Trace("profiles: cannot write the window classes of %s\n",
                        profileFolder.string().c_str());
        return false;
    }
    return true;
}
