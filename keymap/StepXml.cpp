/*
 * Writes one macro step as an "item" element and reads it back. The key code uses the base the
 * caller names, and the state, delay and name are taken as written. Reading checks no range, so
 * callers clamp afterwards.
 */
#include "keymap/StepXml.h"

#include "keymap/NumberText.h"

namespace keymap {

void AppendStepElement(pugi::xml_node parent, const MacroStep& step, int codeBase) {
    pugi::xml_node item = parent.append_child("item");
    // Only base 16 writes the code as hex text and any other base writes decimal, so a reader must
    // be given the base the writer used.
    if (codeBase == 16) {
        item.append_attribute("code").set_value(FormatHex(step.code).c_str());
    } else {
        item.append_attribute("code").set_value(step.code);
    }
    item.append_attribute("state").set_value(step.state);
    item.append_attribute("delay").set_value(step.delay);
    item.append_attribute("name").set_value(pugi::as_utf8(step.name).c_str());
}

MacroStep ReadStepElement(pugi::xml_node element, int codeBase) {
    MacroStep step;
    step.code = ReadUnsigned(element.attribute("code"), codeBase);
    step.state = ReadUnsigned(element.attribute("state"));
    step.delay = ReadUnsigned(element.attribute("delay"));
    step.name = ReadText(element.attribute("name"));
    return step;
}

std::wstring ReadText(pugi::xml_attribute attribute) {
    return pugi::as_wide(attribute.value());
}

uint32_t ReadUnsigned(pugi::xml_attribute attribute, int base) {
    return ParseUnsigned(attribute.value(), base);
}

}  // namespace keymap
