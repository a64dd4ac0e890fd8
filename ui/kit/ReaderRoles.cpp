#include "ui/kit/ReaderRoles.h"

#include <QAccessibleWidget>

#include "ui/kit/AccessibleChoice.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SHostDialog.h"
#include "ui/kit/SWindow.h"
#include "ui/kit/Text.h"

namespace kit {
namespace {

QAccessible::Role HostRole(const SHostWnd& host) {
    if (IEquals(host.ReaderRole(), L"alert")) {
        return QAccessible::AlertMessage;
    }
    if (IEquals(host.ReaderRole(), L"dialog") || dynamic_cast<const SHostDialog*>(&host)) {
        return QAccessible::Dialog;
    }
    return QAccessible::Window;
}

// A plain window with a text of its own is a label as well (a label whose text the program
// changes is often one).
bool IsLabel(const Control& control) {
    return control.GetObjectClass() == SStatic::kTag ||
           (control.GetObjectClass() == SWindow::kTag && !control.GetRawText().empty());
}

// The role is asked for each time: Qt may make the interface while the layout is still being
// applied (a new name is announced), before the "role" or the text that decides it. Through
// the widget, not a kept reference: while the widget is destroyed it is no control any more.
class KitWidget : public QAccessibleWidget {
public:
    explicit KitWidget(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override {
        const Control* control = Control::From(widget());
        if (const auto* host = dynamic_cast<const SHostWnd*>(control)) {
            return HostRole(*host);
        }
        return control && IsLabel(*control) ? QAccessible::StaticText : QAccessible::Client;
    }
};

QAccessibleInterface* KitInterface(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (auto* box = dynamic_cast<SComboBox*>(widget)) {
        return new AccessibleChoice(box);
    }
    const Control* control = Control::From(widget);
    const bool kitWidget = control && (dynamic_cast<const SHostWnd*>(control) ||
                                       control->GetObjectClass() == SStatic::kTag ||
                                       control->GetObjectClass() == SWindow::kTag);
    return kitWidget ? new KitWidget(widget) : nullptr;
}

}  // namespace

void InstallReaderRoles() {
    static const bool installed = (QAccessible::installFactory(KitInterface), true);
    (void)installed;
}

}  // namespace kit
