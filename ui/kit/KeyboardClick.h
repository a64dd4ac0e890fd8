#pragma once

#include <QAbstractButton>
#include <QKeyEvent>

namespace kit {

// Enter and Return click a focused button as Space does; answers whether the key was one of them.
inline bool ClickOnEnter(QAbstractButton& button, const QKeyEvent& event) {
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) {
        return false;
    }
    button.click();
    return true;
}

}  // namespace kit
