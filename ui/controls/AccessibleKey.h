#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class CoordButtonImage;

// One key of the keyboard picture for screen readers: a button with the key's name, or its
// function once it has one, focused while the keyboard is on it.
class AccessibleKey : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleKey(CoordButtonImage* picture, int index) : picture_(picture), index_(index) {}

    int Index() const { return index_; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<CoordButtonImage> picture_;
    int index_;
};
