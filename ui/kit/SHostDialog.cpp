#include "ui/kit/SHostDialog.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace kit {

SHostDialog::SHostDialog(std::wstring layout, QWidget* parent)
    : SHostWnd(std::move(layout), parent) {
    AddClassTag(kTag);
}

int SHostDialog::DoModal(QWidget* owner) {
    if (owner && parentWidget() != owner) {
        setParent(owner, Qt::Dialog | (windowFlags() & Qt::FramelessWindowHint));
    }
    // A run starts before the initialisation, so an end request made there fixes the result
    // and the dialog never shows.
    ended_ = false;
    result_ = kCancel;
    if (!IsCreated()) {
        Create();
        OnInitDialog();
    }
    if (!ended_) {
        RunModalLoop();
    }
    hide();
    return result_;
}

namespace {

// Over the window it belongs to when that shows, else in the middle of the screen; a window
// manager would put it anywhere.
void CentreOnOwner(QWidget& dialog) {
    const QWidget* owner = dialog.parentWidget();
    QRect area;
    if (owner && owner->isVisible()) {
        area = owner->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    } else {
        return;
    }
    QRect frame(QPoint(), dialog.frameSize());
    frame.moveCenter(area.center());
    dialog.move(frame.topLeft());
}

}  // namespace

void SHostDialog::RunModalLoop() {
    setWindowModality(Qt::ApplicationModal);
    CentreOnOwner(*this);
    show();
    QEventLoop loop;
    loop_ = &loop;
    if (!ended_) {
        loop.exec();
    }
    loop_ = nullptr;
}

void SHostDialog::EndDialog(int result) {
    if (ended_) {
        return;
    }
    ended_ = true;
    result_ = result;
    if (loop_) {
        loop_->quit();
    }
}

bool SHostDialog::OnEvent(Event& event) {
    if (SHostWnd::OnEvent(event)) {
        return true;
    }
    if (event.kind == EventKind::Command && (event.id == kOk || event.id == kCancel)) {
        EndDialog(event.id);
        return true;
    }
    return false;
}

void SHostDialog::closeEvent(QCloseEvent* event) {
    EndDialog(kCancel);
    event->ignore();
}

void SHostDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        EndDialog(kCancel);
        return;
    }
    SHostWnd::keyPressEvent(event);
}

}  // namespace kit
