#pragma once

#include <QStringList>

#include "ui/main/CaptionedDialog.h"

class QListWidget;
class QPlainTextEdit;

// The applications that make a profile active, one a line as the user types them, with the
// applications of the windows open now to add with a double click or "Add", and where windows
// are followed.
class WindowClassesDialog final : public CaptionedDialog {
public:
    // What the dialog says, in the user's language.
    struct Texts {
        QString title;
        QString label;
        QString openLabel;
        QString add;
        // Where windows are followed, or what the desktop needs first.
        QString following;
    };

    WindowClassesDialog(QWidget* parent, const Texts& texts, const QString& text,
                        const QStringList& openApplications);

    QString Text() const;

private:
    // Adds the chosen open application as a line, unless the text names it already.
    void AddChosen();

    QPlainTextEdit* editor_;
    QListWidget* open_;
};
