#include "ui/kit/SHostDialog.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "ui/kit/WindowPlacement.h"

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

// Over the window it belongs to when that shows, else in the middle of the screen, and on the
// screen either way; a window manager would put it anywhere.
void CentreOnOwner(QWidget& dialog) {
    const QWidget* owner = dialog.parentWidget();
    const bool overOwner = owner && owner->isVisible();
    QScreen* screen = overOwner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect work = screen->availableGeometry();
    CentreWindow(dialog, overOwner ? owner->frameGeometry() : work, work);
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
