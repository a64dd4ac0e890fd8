/*
 * Lets the user edit a profile's window classes as free text, one per line, beside a list of the
 * applications open now. Picking one of those appends its name to the text unless it is already
 * there. The following note can be selected with the mouse so it can be copied, and Text returns
 * the editor's contents as typed.
 */
#include "ui/main/WindowClassesDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

WindowClassesDialog::WindowClassesDialog(QWidget* parent, const Texts& texts, const QString& text,
                                         const QStringList& openApplications)
    : CaptionedDialog(parent, texts.title),
      editor_(new QPlainTextEdit(text, this)),
      open_(new QListWidget(this)) {
    QVBoxLayout& layout = Body();
    auto* intro = new QLabel(texts.label, this);
    intro->setWordWrap(true);
    layout.addWidget(intro);
    layout.addWidget(editor_);
    layout.addWidget(new QLabel(texts.openLabel, this));
    open_->addItems(openApplications);
    open_->setMaximumHeight(120);
    layout.addWidget(open_);
    auto* following = new QLabel(texts.following, this);
    following->setObjectName(QStringLiteral("following"));
    following->setWordWrap(true);
    following->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout.addWidget(following);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* add = buttons->addButton(texts.add, QDialogButtonBox::ActionRole);
    // Disabled until a row of the open list is current; currentRowChanged gives -1 when no row is
    // current.
    add->setEnabled(false);
    layout.addWidget(buttons);
    connect(open_, &QListWidget::currentRowChanged, add,
            [add](int row) { add->setEnabled(row >= 0); });
    // A double-click on a row and the add button both go through the same duplicate check.
    connect(open_, &QListWidget::itemDoubleClicked, this, [this] { AddChosen(); });
    connect(add, &QPushButton::clicked, this, [this] { AddChosen(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString WindowClassesDialog::Text() const {
    return editor_->toPlainText();
}

void WindowClassesDialog::AddChosen() {
    const QListWidgetItem* chosen = open_->currentItem();
    if (!chosen) {
        return;
    }
    const QString name = chosen->text();
    // Lines are compared trimmed and case-insensitively, so a line " term" blocks adding "Term".
    QStringList lines = Text().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            return;
        }
    }
    // Trailing blank lines are dropped before appending, so the name follows the last entry and
    // the text ends with exactly one newline. For example, "a\n\n" plus "b" gives "a\nb\n", and an
    // empty text plus "b" gives "b\n".
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) {
        lines.removeLast();
    }
    lines.append(name);
    editor_->setPlainText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}
