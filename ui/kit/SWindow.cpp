/*
 * Paints the plain window's background and text over its whole rectangle, and sizes the static
 * text to the text it shows.
 */
#include "ui/kit/SWindow.h"

#include <QFontMetrics>
#include <QPainter>

namespace kit {

SWindow::SWindow(QWidget* parent) : QWidget(parent), Control(static_cast<QWidget&>(*this)) {}

void SWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintBackground(painter);
    PaintText(painter, rect());
}

SStatic::SStatic(QWidget* parent) : SWindow(parent) {
    AddClassTag(kTag);
}

QSize SStatic::sizeHint() const {
    const QSize text = fontMetrics().size(0, ShownText());
    // Adds 4 pixels to each dimension, so a 40x12 text gives 44x16.
    return text + QSize(4, 4);
}

}  // namespace kit
