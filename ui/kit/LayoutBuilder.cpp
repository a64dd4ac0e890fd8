#include "ui/kit/LayoutBuilder.h"

#include <QWidget>

#include "platform/Trace.h"
#include "ui/kit/Control.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/Text.h"

namespace kit {

int LayoutBuilder::CreateChildren(Control& parent, const pugi::xml_node& element) const {
    int count = 0;
    for (const auto& child : element.children()) {
        if (child.type() == pugi::node_element && Create(parent, child)) {
            ++count;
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
