#include "ui/kit/LayoutBuilder.h"

#include <QAbstractButton>
#include <QWidget>

#include "platform/Trace.h"
#include "ui/kit/Control.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SWindow.h"
#include "ui/kit/Text.h"

namespace kit {
namespace {

// A text standing just before a control with a value that the keyboard reaches and that its
// own text does not name (a drop-down list shows its choice, a slider nothing) is that
// control's label: a screen reader names the control by what the eye reads beside it. A
// button is named by its caption or its tip, never by the text beside it (the window's title
// before its "More" button).
bool Labels(const Control& label, const Control& control) {
    const bool isText =
        label.GetObjectClass() == SStatic::kTag || label.GetObjectClass() == SWindow::kTag;
    return isText && !label.GetRawText().empty() && !control.TextNamesItself() &&
           !qobject_cast<const QAbstractButton*>(&control.Widget()) &&
           (control.Widget().focusPolicy() & Qt::TabFocus);
}

}  // namespace

int LayoutBuilder::CreateChildren(Control& parent, const pugi::xml_node& element) const {
    int count = 0;
    Control* previous = nullptr;
    for (const auto& child : element.children()) {
        Control* control = child.type() == pugi::node_element ? Create(parent, child) : nullptr;
        if (control && previous && Labels(*previous, *control)) {
            control->TieLabel(*previous);
        }
        if (control) {
            ++count;
            previous = control;
        }
    }
    return count;
}

Control* LayoutBuilder::Create(Control& parent, const pugi::xml_node& element) const {
    Control* control = app_.Factory().Create(Widen(element.name()), &parent.Widget());
    if (!control) {
        platform::Trace("kit: layout has an unknown control <%s>; skipped\n", element.name());
        return nullptr;
    }
    ApplyAttributes(*control, element);
    if (!control->InitFromXml(element, *this)) {
        CreateChildren(*control, element);
    }
    if (!control->HasLayoutSize()) {
        control->Widget().resize(control->Widget().sizeHint());
    }
    control->OnCreate();
    QWidget& widget = control->Widget();
    if (!widget.testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        widget.show();
    }
    return control;
}

void LayoutBuilder::ApplyAttributes(Control& control, const pugi::xml_node& element) const {
    for (const auto& attribute : element.attributes()) {
        if (!control.SetAttribute(Widen(attribute.name()), Widen(attribute.value()))) {
            platform::Trace("kit: <%s> ignores attribute %s=\"%s\"\n", element.name(),
                            attribute.name(), attribute.value());
        }
    }
    const std::wstring ownText = Widen(element.text().get());
    if (!element.attribute("text") && !ownText.empty()) {
        control.SetWindowText(ownText);
    }
    if (control.GetID() == 0 && !control.GetName().empty()) {
        control.SetID(app_.NamedIds().IdOf(control.GetName()));
    }
}

}  // namespace kit
