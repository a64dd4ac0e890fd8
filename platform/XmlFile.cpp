#include "platform/XmlFile.h"

#include <sstream>

#include "platform/AtomicFile.h"

namespace platform {

bool SaveXmlDocument(const pugi::xml_document& document, const std::wstring& path) {
    std::ostringstream out;
    document.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return WriteFileAtomically(pugi::as_utf8(path), out.str());
}

pugi::xml_parse_result LoadXmlDocument(pugi::xml_document& document, const std::wstring& path) {
    return document.load_file(pugi::as_utf8(path).c_str(), pugi::parse_default,
                              pugi::encoding_auto);
}

}  // namespace platform
