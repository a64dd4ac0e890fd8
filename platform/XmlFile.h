#pragma once

#include <pugixml.hpp>

#include <string>

namespace platform {

// Saves a data file the way every data file is written: tab indentation, UTF-8 with an XML
// declaration, replaced atomically (see AtomicFile.h).
bool SaveXmlDocument(const pugi::xml_document& document, const std::wstring& path);

// Loads with the parser's default options and automatic encoding detection.
pugi::xml_parse_result LoadXmlDocument(pugi::xml_document& document, const std::wstring& path);

}  // namespace platform
