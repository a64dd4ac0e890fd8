#include "keymap/DataXml.h"

#include "keymap/NumberText.h"
#include "platform/XmlFile.h"

namespace keymap {

namespace {

// The parser calls a document without elements malformed, but a saved empty table is exactly
// that. Parsed as a fragment, such a file keeps any stray text as nodes, so it is sound only
// when nothing but the declaration, comments and white space was in it.
bool HoldsNoContent(const std::wstring& path) {
    pugi::xml_document fragment;
    return fragment.load_file(pugi::as_utf8(path).c_str(),
                              pugi::parse_default | pugi::parse_fragment, pugi::encoding_auto) &&
           !fragment.first_child();
}

}  // namespace

bool LoadDataDocument(pugi::xml_document& document, const std::wstring& path) {
    const pugi::xml_parse_result result = platform::LoadXmlDocument(document, path);
    return result || (result.status == pugi::status_no_document_element && HoldsNoContent(path));
}

void AppendStepElement(pugi::xml_node parent, const MacroStep& step, int codeBase) {
    pugi::xml_node item = parent.append_child("item");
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
