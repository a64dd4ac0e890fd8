/*
 * A row window that a list reuses for different rows. SetRow points it at a row and its selection;
 * painting fills the selection colour under the row's controls and adds the focus frame on top. A
 * left press calls the list's pressed handler, and a left release inside the window fires the
 * row's command event.
 */
#include "ui/kit/SItemPanel.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/LayoutBuilder.h"
#include "ui/kit/SApplication.h"

namespace kit {

SItemPanel::SItemPanel(QWidget* parent) : SWindow(parent) {
    AddClassTag(kTag);
}

bool SItemPanel::HasChildControls() const {
    // Only direct children are checked; a control nested deeper does not count.
    for (QObject* child : children()) {
        if (Control::From(child)) {
            return true;
        }
    }
    return false;
}

void SItemPanel::CreateChildren(const pugi::xml_node& itemTemplate) {
    if (SApplication* app = SApplication::Current()) {
        LayoutBuilder(*app).CreateChildren(*this, itemTemplate);
    }
}

void SItemPanel::SetRow(int row, bool selected) {
    // Repaints only when the row or the selection actually changes.
    if (row != row_ || selected != selected_) {
        row_ = row;
        selected_ = selected;
        update();
    }
}

void SItemPanel::paintEvent(QPaintEvent* event) {
    if (selected_) {
        QPainter painter(this);
        painter.fillRect(rect(), selectedColor_.isValid() ? selectedColor_
                                                          : palette().color(QPalette::Highlight));
    }
    SWindow::paintEvent(event);
    // The selected row shows where the keyboard is when the list has the focus.
    const QWidget* viewport = parentWidget();
    // The parent is taken as the list's viewport, and the frame is drawn for the widget above it.
    if (selected_ && viewport && viewport->parentWidget()) {
        QPainter painter(this);
        PaintFocusFrame(painter, rect(), viewport->parentWidget());
    }
}

void SItemPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_(*this);
    }
}

void SItemPanel::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the window, after the mouse was dragged off, fires nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Event click = MakeEvent(EventKind::Command);
        FireEvent(click);
    }
}

}  // namespace kit
