/*
 * A modal dialog in the program's captioned frame, holding a label, a line edit and OK and Cancel
 * buttons. AskProfileName runs it and hands back the edited text only when the dialog was
 * accepted.
 */
#include "ui/main/ProfileNameDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/main/CaptionedDialog.h"

namespace {

class ProfileNameDialog final : public CaptionedDialog {
public:
    ProfileNameDialog(QWidget* parent, const QString& title, const QString& label,
                      const QString& initial)
        : CaptionedDialog(parent, title), edit_(new QLineEdit(initial, this)) {
        Body().addWidget(new QLabel(label, this));
        edit_->setMinimumWidth(320);
        // The initial name starts selected, so typing replaces it. Whatever is in the field is
        // returned unchecked, an empty text included.
        edit_->selectAll();
        Body().addWidget(edit_);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        Body().addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    QString Name() const { return edit_->text(); }

private:
    QLineEdit* edit_;
};

}  // namespace

std::optional<QString> AskProfileName(QWidget* parent, const QString& title, const QString& label,
                                      const QString& initial) {
    ProfileNameDialog dialog(parent, title, label, initial);
    // Any close other than OK, the window's own close button included, counts as a cancel.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Name();
}
