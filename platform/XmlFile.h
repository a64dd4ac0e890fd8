#pragma once

#include <pugixml.hpp>

#include <string>

#include "platform/FileSaver.h"

namespace platform {

// Saves a data file the way every data file is written: tab indentation, UTF-8 with an XML
// declaration, replaced atomically (see AtomicFile.h). The document is turned into bytes here,
// so the saver writes it as it is now whatever changes next; its answer is the saver's.
bool SaveXmlDocument(const pugi::xml_document& document, const std::wstring& path,
                     IFileSaver& saver = ImmediateFileSaver::Instance());

// Loads with the parser's default options and automatic encoding detection.
pugi::xml_parse_result LoadXmlDocument(pugi::xml_document& document, const std::wstring& path);

}  // namespace platform
