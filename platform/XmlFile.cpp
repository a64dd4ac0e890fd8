#include "platform/XmlFile.h"

#include <sstream>
#include <utility>

namespace platform {

bool SaveXmlDocument(const pugi::xml_document& document, const std::wstring& path,
                     IFileSaver& saver) {
    std::ostringstream out;
    document.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return saver.Save(pugi::as_utf8(path), std::move(out).str());
}

pugi::xml_parse_result LoadXmlDocument(pugi::xml_document& document, const std::wstring& path) {
    return document.load_file(pugi::as_utf8(path).c_str(), pugi::parse_default,
                              pugi::encoding_auto);
}

}  // namespace platform
