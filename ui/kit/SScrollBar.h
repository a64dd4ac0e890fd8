#pragma once

#include <QScrollBar>
#include <QStyle>

namespace kit {

// The kit's scroll bar: flat, in the colour table's dark colours instead of the style's light
// ones. The groove takes "panel", the handle "border", and "caption" while it is hovered or
// dragged; the step arrows keep working and are drawn as small chevrons in "caption".
class SScrollBar : public QScrollBar {
public:
    SScrollBar(Qt::Orientation orientation, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintArrow(QPainter& painter, QStyle::SubControl arrow) const;
};

}  // namespace kit
