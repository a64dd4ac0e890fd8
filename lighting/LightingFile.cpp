/*
 * Reads and writes the shape both lighting files share. Each slot's element goes to a reader or
 * writer from the caller, so one loader and one saver serve both tables. The selection is checked
 * against the slot count on read but written as given.
 */
#include "lighting/LightingFile.h"

#include "platform/NumberText.h"
#include "platform/XmlFile.h"

namespace lighting {
namespace {

constexpr char kRootName[] = "effect";
constexpr char kSelectionName[] = "sel";
constexpr char kItemName[] = "item";

// Unsigned decimal, read as every data file reads its numbers: "0x5" is 0 and "-1" wraps.
uint32_t ReadUnsigned(const pugi::xml_attribute& attribute, uint32_t fallback) {
    return attribute ? platform::ParseUnsigned(attribute.value(), 10) : fallback;
}

int32_t ReadSelection(const pugi::xml_node& root, int32_t slotCount) {
    const uint32_t selection = ReadUnsigned(root.attribute(kSelectionName), 0);
    // The comparison is unsigned, so a wrapped "-1" is out of range too. With 22 slots, "21" is
    // kept and "22" gives 0.
    return selection < static_cast<unsigned>(slotCount) ? static_cast<int32_t>(selection) : 0;
}

}  // namespace

LightingRead ReadLightingFile(const std::wstring& path, int32_t slotCount,
                              const ItemReader& reader) {
    pugi::xml_document document;
    const platform::DataFileLoad load = platform::ReadDataFile(document, path);
    if (load != platform::DataFileLoad::kLoaded) {
        return {load};
    }
    return {platform::DataFileLoad::kLoaded, ReadLightingDocument(document, slotCount, reader)};
}

int32_t ReadLightingDocument(const pugi::xml_document& document, int32_t slotCount,
                             const ItemReader& reader) {
    const pugi::xml_node root = document.child(kRootName);
    // With no root the reader is never called and the selection is 0.
    if (!root) {
        return 0;
    }
    int32_t slot = 0;
    for (pugi::xml_node item = root.first_child(); item && slot < slotCount;
         item = item.next_sibling()) {
        // Text and comment nodes take no slot. When the file holds fewer elements than slotCount,
        // the later slots are never handed to the reader.
        if (item.type() == pugi::node_element) {
            reader(slot++, item);
        }
    }
    return ReadSelection(root, slotCount);
}

void WriteLightingDocument(pugi::xml_document& document, int32_t current, int32_t slotCount,
                           const ItemWriter& writer) {
    pugi::xml_node root = document.append_child(kRootName);
    root.append_attribute(kSelectionName).set_value(current);
    for (int32_t slot = 0; slot < slotCount; ++slot) {
        pugi::xml_node item = root.append_child(kItemName);
        writer(slot, item);
    }
}

bool WriteLightingFile(const std::wstring& path, int32_t current, int32_t slotCount,
                       const ItemWriter& writer, platform::IFileSaver& saver) {
    // The path is checked before building the document, so nothing reaches the saver.
    if (path.empty()) {
        return false;
    }
    pugi::xml_document document;
    WriteLightingDocument(document, current, slotCount, writer);
    return platform::SaveXmlDocument(document, path, saver);
}

uint8_t ReadByteAttribute(const pugi::xml_node& item, const char* name, unsigned fallback) {
    // The mask keeps the low byte, so 300 becomes 44.
    return static_cast<uint8_t>(ReadUnsigned(item.attribute(name), fallback) & 0xFF);
}

}  // namespace lighting
