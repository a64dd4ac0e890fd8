#pragma once

#include <pugixml.hpp>

namespace kit {

class Control;
class SApplication;

// Builds controls from layout XML: each element is a control made by the class factory from its
// tag, with its attributes, its text (the element's own text when no "text" attribute gives
// one), its id from the named-id table when the layout gives none, and its children. Unknown
// tags and unusable attributes are traced and skipped, so a damaged layout gives a partial
// window.
class LayoutBuilder {
public:
    explicit LayoutBuilder(SApplication& app) : app_(app) {}

    // Builds the element's child elements under `parent`; answers how many controls were made
    // directly under it.
    int CreateChildren(Control& parent, const pugi::xml_node& element) const;
    // Builds one element (with its subtree) under `parent`; null for an unknown tag.
    Control* Create(Control& parent, const pugi::xml_node& element) const;
    void ApplyAttributes(Control& control, const pugi::xml_node& element) const;
    SApplication& App() const { return app_; }

private:
    SApplication& app_;
};

}  // namespace kit
