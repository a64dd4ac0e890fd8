#pragma once

#include <QAccessibleWidget>

class QComboBox;

// A drop-down list for screen readers, named by its label (Qt names one by its choice on Linux
// and leaves the label to relations, which only Qt's own labels give): the choice is its value
// and the selection of its list, the one child; show menu and press open or close the list.
class AccessibleChoice : public QAccessibleWidget {
public:
    explicit AccessibleChoice(QComboBox* box);

    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QComboBox* Box() const;
    bool ListShown() const;
};
