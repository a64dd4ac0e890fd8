/*
 * Forwards mouse presses and releases from a widget inside a list row to the row itself. An event
 * filter owned by the child copies each press or release, maps it into the row's coordinates and
 * sends it to the row, while the child still handles the original. A property on the child keeps
 * the filter from being installed twice.
 */
#include "ui/keydlg/RowClickForwarder.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

#include "ui/kit/SListView.h"

namespace {

class RowClickFilter : public QObject {
public:
    // The filter is a child of the widget and goes with it; the row is watched through a QPointer,
    // so forwarding stops once the row is destroyed.
    RowClickFilter(QWidget& child, kit::SItemPanel& row) : QObject(&child), row_(&row) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::MouseButtonPress;
        if ((press || event->type() == QEvent::MouseButtonRelease) && row_) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* child = static_cast<QWidget*>(watched);
            // mapTo expects the row to be an ancestor of the child.
            const QPointF point = child->mapTo(row_.data(), mouse->position());
            QMouseEvent copy(event->type(), point, mouse->globalPosition(), mouse->button(),
                             mouse->buttons(), mouse->modifiers());
            QCoreApplication::sendEvent(row_.data(), &copy);
        }
        // Returning false lets the child handle the original event as well.
        return false;
    }

private:
    QPointer<kit::SItemPanel> row_;
};

constexpr const char* kInstalled = "vhk_row_click_forwarder";

}  // namespace

void ForwardClicksToRow(QWidget& child, kit::SItemPanel& row) {
    if (child.property(kInstalled).toBool()) {
        return;
    }
    child.setProperty(kInstalled, true);
    child.installEventFilter(new RowClickFilter(child, row));
}
