/*
 * Gives a combo box a screen reader interface that reports the current text as its value, its
 * drop-down view as the one child, and expandable, expanded and collapsed states from whether that
 * view is visible. Show menu and press toggle the popup, while other actions go to the base widget
 * interface.
 */
#include "ui/kit/AccessibleChoice.h"

#include <QAbstractItemView>
#include <QComboBox>

AccessibleChoice::AccessibleChoice(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox) {}

QComboBox* AccessibleChoice::Box() const {
    return static_cast<QComboBox*>(widget());
}

bool AccessibleChoice::ListShown() const {
    return Box()->view() && Box()->view()->isVisible();
}

QString AccessibleChoice::text(QAccessible::Text type) const {
    return type == QAccessible::Value ? Box()->currentText() : QAccessibleWidget::text(type);
}

QAccessible::State AccessibleChoice::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    // Expanded and collapsed are always opposites, both taken from the view's visibility.
    state.expanded = ListShown();
    state.collapsed = !ListShown();
    return state;
}

int AccessibleChoice::childCount() const {
    // With no view there are no children, and child() and indexOfChild() report none.
    return Box()->view() ? 1 : 0;
}

QAccessibleInterface* AccessibleChoice::child(int index) const {
    return index == 0 && Box()->view() ? QAccessible::queryAccessibleInterface(Box()->view())
                                       : nullptr;
}

int AccessibleChoice::indexOfChild(const QAccessibleInterface* child) const {
    return child && Box()->view() && child->object() == Box()->view() ? 0 : -1;
}

QStringList AccessibleChoice::actionNames() const {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void AccessibleChoice::doAction(const QString& actionName) {
    // Both actions toggle the list; an action other than these two falls through to the base
    // class.
    if (actionName != showMenuAction() && actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
    } else if (ListShown()) {
        Box()->hidePopup();
    } else {
        Box()->showPopup();
    }
}
