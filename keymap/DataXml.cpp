/*
 * Reads and writes the XML shared by both data files, including the path binding on load, the
 * key-code base on write and range clamping on read. The two data files differ only in the code
 * base, so macro groups and key records reuse the same step elements.
 */
#include "keymap/DataXml.h"

#include "keymap/MacroLimits.h"
#include "platform/DataFileRead.h"
#include "platform/NumberText.h"
#include "platform/XmlFile.h"

namespace keymap {

bool LoadDataFile(const std::wstring& path, std::wstring& boundPath, pugi::xml_document& document) {
    if (path.empty()) {
        return false;
    }
    // The path is bound before the read so that a failed load still directs the next save to this
    // path.
    boundPath = path;
    return platform::ReadDataFile(document, path, platform::EmptyFile::kEmptyTable) ==
           platform::DataFileLoad::kLoaded;
}

bool SaveDataFile(const pugi::xml_document& document, const std::wstring& path,
                  platform::IFileSaver& saver) {
    return !path.empty() && platform::SaveXmlDocument(document, path, saver);
}

void AppendStepElements(pugi::xml_node parent, const std::vector<MacroStep>& steps, int codeBase) {
    for (const MacroStep& step : steps) {
        pugi::xml_node item = parent.append_child("item");
        // Base 16 writes formatted hex text; any other base writes the number in decimal.
        if (codeBase == 16) {
            item.append_attribute("code").set_value(platform::FormatHex(step.code).c_str());
        } else {
            item.append_attribute("code").set_value(step.code);
        }
        item.append_attribute("state").set_value(step.state);
        item.append_attribute("delay").set_value(step.delay);
        item.append_attribute("name").set_value(pugi::as_utf8(step.name).c_str());
    }
}

std::vector<MacroStep> ReadStepElements(pugi::xml_node parent, int codeBase) {
    std::vector<MacroStep> steps;
    ForEachElement(parent, [&steps, codeBase](pugi::xml_node element) {
        // Each step is clamped as it is read, so out-of-range values never reach the list.
        steps.push_back(ClampStep(MacroStep{ReadUnsigned(element.attribute("code"), codeBase),
                                            ReadUnsigned(element.attribute("state")),
                                            ReadUnsigned(element.attribute("delay")),
                                            ReadText(element.attribute("name"))}));
    });
    return steps;
}

std::wstring ReadText(pugi::xml_attribute attribute) {
    // A missing attribute has an empty value, so this gives an empty string.
    return pugi::as_wide(attribute.value());
}

uint32_t ReadUnsigned(pugi::xml_attribute attribute, int base) {
    return platform::ParseUnsigned(attribute.value(), base);
}

}  // namespace keymap
