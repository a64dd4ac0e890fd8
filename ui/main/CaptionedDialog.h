#pragma once

#include <QDialog>

class QVBoxLayout;

// A dialog in the look of the kit's own: no frame of the system's (nor the one Qt draws itself
// on Wayland), its title as the first line, where dragging moves it, and a 1 px edge. The
// colours are the application's palette.
class CaptionedDialog : public QDialog {
public:
    CaptionedDialog(QWidget* parent, const QString& title);

protected:
    // Where the dialog's own widgets go, under the title.
    QVBoxLayout& Body() { return *body_; }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* caption_;
    QVBoxLayout* body_;
};
