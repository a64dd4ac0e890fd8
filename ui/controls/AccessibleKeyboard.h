#pragma once

#include <QAccessibleWidget>

#include <map>

class CoordButtonImage;

// The keyboard picture as screen readers see it: a group with one button per key, named by the
// key and, once it has one, its function ("F1 : Group 0"). A key's press action clicks it, its
// focus action puts the keyboard on it. Key interfaces are made when first asked for and live
// as long as this one.
class AccessibleKeyboard : public QAccessibleWidget {
public:
    explicit AccessibleKeyboard(CoordButtonImage* picture);
    ~AccessibleKeyboard() override;
    AccessibleKeyboard(const AccessibleKeyboard&) = delete;
    AccessibleKeyboard& operator=(const AccessibleKeyboard&) = delete;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    CoordButtonImage* Picture() const;

    mutable std::map<int, QAccessible::Id> keys_;
};

// Makes Qt ask for AccessibleKeyboard for every keyboard picture. Once per process; later
// calls do nothing.
void InstallAccessibleKeyboard();
