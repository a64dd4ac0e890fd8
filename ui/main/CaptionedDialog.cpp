/*
 * Frameless dialog with a bold title label as its first layout row and the subclass's body layout
 * beneath it; it paints its own 1 px edge and lets a press on the title move the window.
 */
#include "ui/main/CaptionedDialog.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

CaptionedDialog::CaptionedDialog(QWidget* parent, const QString& title)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), body_(new QVBoxLayout) {
    setWindowTitle(title);
    auto* label = new QLabel(title, this);
    QFont font = label->font();
    font.setPointSize(12);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setMinimumHeight(40);
    caption_ = label;
    auto* layout = new QVBoxLayout(this);
    // No top margin, so the 40 px title starts at the dialog's upper edge.
    layout->setContentsMargins(16, 0, 16, 16);
    layout->addWidget(label);
    layout->addLayout(body_);
}

void CaptionedDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // Shrunk by one pixel on the right and bottom so the outline falls inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CaptionedDialog::mousePressEvent(QMouseEvent* event) {
    // The compositor moves the window: the only way on Wayland, and the desktop's on X11.
    if (event->button() == Qt::LeftButton &&
        caption_->geometry().contains(event->position().toPoint()) && windowHandle() &&
        windowHandle()->startSystemMove()) {
        return;
    }
    QDialog::mousePressEvent(event);
}
