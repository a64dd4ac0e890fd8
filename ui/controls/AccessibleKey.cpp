/*
 * Presents one key of a CoordButtonImage to screen readers as a button. Every value is read live
 * from the widget through a QPointer, so once the widget is gone, or its key list no longer
 * reaches index_, the interface reports itself invalid and returns empty values. The focus action
 * moves the keyboard focus to the key; the press action clicks it later, from the event loop.
 */
#include "ui/controls/AccessibleKey.h"

#include <QWidget>
#include <QWindow>

#include "ui/controls/CoordButtonImage.h"
#include "ui/kit/Text.h"

bool AccessibleKey::isValid() const {
    // The index is checked on every call, because keys_ can be cleared and reloaded after this
    // interface was made.
    return picture_ && index_ < static_cast<int>(picture_->GetKeys().size());
}

QWindow* AccessibleKey::window() const {
    return picture_ ? picture_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* AccessibleKey::parent() const {
    return picture_ ? QAccessible::queryAccessibleInterface(picture_.data()) : nullptr;
}

QString AccessibleKey::text(QAccessible::Text type) const {
    if (type != QAccessible::Name || !isValid()) {
        return {};
    }
    // The label of an assigned key starts with the key's name and tells its function.
    const CoordKey& key = picture_->GetKeys()[static_cast<std::size_t>(index_)];
    // Only the Name text is answered, using the label when the key has one and its name otherwise.
    return kit::ToQString(key.label.empty() ? key.name : key.label);
}

QRect AccessibleKey::rect() const {
    if (!isValid()) {
        return {};
    }
    const QRect area = picture_->KeyRect(index_);
    // KeyRect is in widget coordinates, while screen readers expect screen coordinates, so the top
    // left is mapped to global.
    return QRect(picture_->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::State AccessibleKey::state() const {
    QAccessible::State state;
    state.focusable = true;
    state.invisible = !picture_ || !picture_->isVisible();
    // A key reports focused only when it is at the widget's focus index and the widget itself has
    // focus.
    state.focused = picture_ && picture_->hasFocus() && picture_->FocusKeyIndex() == index_;
    state.disabled = picture_ && !picture_->isEnabled();
    return state;
}

void* AccessibleKey::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
}

QStringList AccessibleKey::actionNames() const {
    return {pressAction(), setFocusAction()};
}

void AccessibleKey::doAction(const QString& actionName) {
    if (!isValid() || !picture_->isEnabled()) {
        return;
    }
    if (actionName == setFocusAction()) {
        picture_->FocusOnKey(index_);
    } else if (actionName == pressAction()) {
        // Later, from the event loop: a click may open a modal dialog, and the screen reader
        // waits for this call to return.
        QMetaObject::invokeMethod(
            picture_.data(), [picture = picture_, index = index_] { picture->ClickKey(index); },
            Qt::QueuedConnection);
    }
}
