#pragma once

#include <QAbstractButton>

#include "ui/kit/Control.h"

namespace kit {

// Push button: its skin's states 0 normal, 1 hovered, 2 pressed, 3 disabled, and its text.
// A click fires the command event.
class SButton : public QAbstractButton, public Control {
public:
    static constexpr const wchar_t* kTag = L"button";

    explicit SButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void ShowText(const QString& text) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Image button ("imgbtn"): the skin alone.
class SImageButton : public SButton {
public:
    static constexpr const wchar_t* kTag = L"imgbtn";

    explicit SImageButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kit
