#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/DataFileRead.h"
#include "platform/FileSaver.h"

namespace lighting {

// Both lighting files share one shape: a root "effect" whose "sel" attribute holds the
// selected slot, with one child element per slot in slot order.

using ItemReader = std::function<void(int32_t slot, const pugi::xml_node& item)>;
using ItemWriter = std::function<void(int32_t slot, pugi::xml_node& item)>;

struct LightingRead {
    platform::DataFileLoad load = platform::DataFileLoad::kLoaded;
    int32_t current = 0;  // the selection, when loaded
};

// Reads the file at `path`. A file that is missing, or cannot be opened or parsed, is answered
// as platform::ReadDataFile tells (a damaged one moved aside and traced). Otherwise hands the
// first `slotCount` children of "effect" (whatever their names) to `reader` and answers the
// selection: "sel" as an unsigned number, 0 when it is missing, out of 0..slotCount-1, or when
// the file has no "effect" element.
LightingRead ReadLightingFile(const std::wstring& path, int32_t slotCount,
                              const ItemReader& reader);

// The selection and slots of a parsed file, as ReadLightingFile reads them.
int32_t ReadLightingDocument(const pugi::xml_document& document, int32_t slotCount,
                             const ItemReader& reader);

// The document WriteLightingFile writes.
void WriteLightingDocument(pugi::xml_document& document, int32_t current, int32_t slotCount,
                           const ItemWriter& writer);

// Writes `current` and `slotCount` "item" children filled by `writer` and hands them to `saver`,
// which replaces the file atomically. False for an empty path or when the saver answers false.
bool WriteLightingFile(const std::wstring& path, int32_t current, int32_t slotCount,
                       const ItemWriter& writer, platform::IFileSaver& saver);

// An attribute as an unsigned number cut to its low 8 bits; `fallback` when it is missing.
uint8_t ReadByteAttribute(const pugi::xml_node& item, const char* name, unsigned fallback);

}  // namespace lighting
