#pragma once

#include <QAbstractButton>

#include "ui/kit/Control.h"

namespace kit {

// What check boxes and radio buttons share: the check skin ("skin") with eight states
// (unchecked normal, hovered, pressed, disabled, then the same checked) drawn at the left and
// the text beside it. A click fires the command event.
class SToggleButton : public QAbstractButton, public Control {
public:
    explicit SToggleButton(QWidget* parent = nullptr);

    // Also unchecks the checked member of a radio group, which Qt alone refuses.
    void SetCheck(bool checked);
    // The eight-state index of the check skin; -1 without a check skin.
    int CheckIndex() const;
    // The eight-state index of the button's present state: unchecked 0 normal, 1 hovered,
    // 2 pressed, 3 disabled; checked 4 to 7 likewise.
    int StateIndex() const;
    // Where the text goes.
    virtual QRect TextRect() const;
    QSize sizeHint() const override;

protected:
    void ShowText(const QString& text) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // The indicator drawn when there is no check skin.
    virtual void DrawPlainIndicator(QPainter& painter, const QRect& box) const = 0;
    static constexpr int kGap = 4;
};

// Check box ("check").
class SCheckBox : public SToggleButton {
public:
    static constexpr const wchar_t* kTag = L"check";

    explicit SCheckBox(QWidget* parent = nullptr);

protected:
    void DrawPlainIndicator(QPainter& painter, const QRect& box) const override;
};

// Radio button ("radio"); the radio buttons of one parent form a group.
class SRadioBox : public SToggleButton {
public:
    static constexpr const wchar_t* kTag = L"radio";

    explicit SRadioBox(QWidget* parent = nullptr);

protected:
    void DrawPlainIndicator(QPainter& painter, const QRect& box) const override;
};

}  // namespace kit
