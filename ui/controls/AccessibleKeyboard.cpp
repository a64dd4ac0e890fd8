/*
 * Presents each CoordButtonImage as a group whose children are its keys. The factory gives Qt an
 * AccessibleKeyboard for such widgets. child() creates an AccessibleKey on first request,
 * registers it with QAccessible and caches its id by index. The destructor deletes every cached
 * key.
 */
#include "ui/controls/AccessibleKeyboard.h"

#include "ui/controls/AccessibleKey.h"
#include "ui/controls/CoordButtonImage.h"

AccessibleKeyboard::AccessibleKeyboard(CoordButtonImage* picture)
    : QAccessibleWidget(picture, QAccessible::Grouping) {}

AccessibleKeyboard::~AccessibleKeyboard() {
    for (const auto& [index, id] : keys_) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

CoordButtonImage* AccessibleKeyboard::Picture() const {
    return static_cast<CoordButtonImage*>(widget());
}

int AccessibleKeyboard::childCount() const {
    return static_cast<int>(Picture()->GetKeys().size());
}

QAccessibleInterface* AccessibleKeyboard::child(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    const auto found = keys_.find(index);
    if (found != keys_.end()) {
        return QAccessible::accessibleInterface(found->second);
    }
    auto* key = new AccessibleKey(Picture(), index);
    keys_[index] = QAccessible::registerAccessibleInterface(key);
    return key;
}

int AccessibleKeyboard::indexOfChild(const QAccessibleInterface* child) const {
    const auto* key = dynamic_cast<const AccessibleKey*>(child);
    // Only a key whose parent interface is this one counts; any other interface gives -1.
    return key && key->parent() == this ? key->Index() : -1;
}

QAccessibleInterface* AccessibleKeyboard::childAt(int x, int y) const {
    // Screen readers pass global coordinates. The first key in list order that contains the point
    // wins.
    const QPoint point = Picture()->mapFromGlobal(QPoint(x, y));
    for (int index = 0; index < childCount(); ++index) {
        if (Picture()->KeyRect(index).contains(point)) {
            return child(index);
        }
    }
    return nullptr;
}

QAccessibleInterface* AccessibleKeyboard::focusChild() const {
    // Without focus there is no focus child; a focus index of -1 also gives none, because child()
    // rejects it.
    return Picture()->hasFocus() ? child(Picture()->FocusKeyIndex()) : nullptr;
}

namespace {

QAccessibleInterface* KeyboardInterface(const QString&, QObject* object) {
    // isWidgetType() is checked first, so the static_cast to QWidget is valid before dynamic_cast
    // picks out keyboard pictures.
    auto* picture = object && object->isWidgetType()
                        ? dynamic_cast<CoordButtonImage*>(static_cast<QWidget*>(object))
                        : nullptr;
    return picture ? new AccessibleKeyboard(picture) : nullptr;
}

}  // namespace

void InstallAccessibleKeyboard() {
    // The static local is initialised only once, so only the first call installs the factory.
    static const bool installed = (QAccessible::installFactory(KeyboardInterface), true);
    (void)installed;
}
