#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "platform/FileSaver.h"

namespace platform {

// Saves a data file the way every data file is written: tab indentation, UTF-8 with an XML
// declaration, replaced atomically (see AtomicFile.h). The document is turned into bytes here,
// so the saver writes it as it is now whatever changes next; its answer is the saver's.
bool SaveXmlDocument(const pugi::xml_document& document, const std::wstring& path,
                     IFileSaver& saver = ImmediateFileSaver::Instance());

// The bytes SaveXmlDocument writes for `document`.
std::string XmlDocumentBytes(const pugi::xml_document& document);

// Parses `bytes` as ReadXmlFile parses a file's content, so a document can go through memory
// exactly as through its file.
pugi::xml_parse_result ParseXmlBytes(pugi::xml_document& document, std::string_view bytes);

// Loads with the parser's default options and automatic encoding detection.
pugi::xml_parse_result LoadXmlDocument(pugi::xml_document& document, const std::wstring& path);

// Why a file did or did not load, told apart where the parser alone calls all of the first
// three "file not found".
enum class XmlFileStatus {
    kLoaded,
    kMissing,     // no such file
    kUnreadable,  // there, but not to be opened or read (another owner's mode 0600, a folder)
    kTooLarge,    // larger than the caller takes; not read
    kMalformed,   // read, but not well-formed XML
};

struct XmlFileResult {
    XmlFileStatus status = XmlFileStatus::kLoaded;
    pugi::xml_parse_status parse = pugi::status_ok;  // the parser's answer for kMalformed
    std::string reason;                              // for the trace: the system's or parser's
};

// As LoadXmlDocument, telling why a file did not load. A file of more than `maxBytes` is not
// read at all, so a file the user picked by mistake costs no memory.
XmlFileResult ReadXmlFile(pugi::xml_document& document, const std::wstring& path,
                          std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}  // namespace platform
