#pragma once

#include <QWidget>

#include "ui/kit/Control.h"

namespace kit {

// The plain window: background colour or skin, and its text.
class SWindow : public QWidget, public Control {
public:
    static constexpr const wchar_t* kTag = L"window";

    explicit SWindow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Static text ("text").
class SStatic : public SWindow {
public:
    static constexpr const wchar_t* kTag = L"text";

    explicit SStatic(QWidget* parent = nullptr);
    QSize sizeHint() const override;
};

}  // namespace kit
