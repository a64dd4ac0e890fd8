#include "ui/controls/SEditEx.h"

#include <QKeyEvent>
#include <QMouseEvent>

SEditEx::SEditEx(QWidget* parent) : kit::SEdit(parent) {
    AddClassTag(kTag);
    AddEventName(kit::EventKind::KeyEnter, kKeyEnterEventName);
}

// Left button presses and releases never reach the line edit's own mouse handling. A disabled
// widget gets no mouse handling from Qt at all, so this runs before QWidget::event drops them.
// The control still takes the keyboard focus, or a click could never start editing.
bool SEditEx::event(QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (!isEnabled()) {
                setEnabled(true);
            }
            if (type == QEvent::MouseButtonPress) {
                setFocus(Qt::MouseFocusReason);
            }
            event->accept();
            return true;
        }
    }
    return kit::SEdit::event(event);
}

void SEditEx::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        kit::Event enter = MakeEvent(kit::EventKind::KeyEnter);
        FireEvent(enter);
        event->accept();
        return;
    }
    kit::SEdit::keyPressEvent(event);
}
