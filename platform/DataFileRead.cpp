/*
 * Loads a data file through ReadXmlFile and turns its outcome into a DataFileLoad. A loaded or
 * missing file passes straight through. Any other status counts as an empty table only when the
 * caller allows that and the file holds no element at all. Otherwise KeepAside renames the file
 * through SetDamagedFileAside and traces why it could not be read.
 */
#include "platform/DataFileRead.h"

#include "platform/DamagedFile.h"
#include "platform/Trace.h"
#include "platform/XmlFile.h"

namespace platform {

namespace {

// Parsed as a fragment, a file without elements keeps any stray text as nodes, so it is an
// empty table only when nothing but the declaration, comments and white space was in it.
bool HoldsNoContent(const std::wstring& path) {
    pugi::xml_document fragment;
    return fragment.load_file(pugi::as_utf8(path).c_str(),
                              pugi::parse_default | pugi::parse_fragment, pugi::encoding_auto) &&
           !fragment.first_child();
}

// All four conditions must hold. The caller opted in with kEmptyTable, the parse failed only for
// lack of a root element, and a second fragment parse finds no node. The file is read again only
// in that last case.
bool IsEmptyTable(const XmlFileResult& result, const std::wstring& path, EmptyFile empty) {
    return empty == EmptyFile::kEmptyTable && result.status == XmlFileStatus::kMalformed &&
           result.parse == pugi::status_no_document_element && HoldsNoContent(path);
}

DataFileLoad KeepAside(const std::wstring& path, const std::string& reason) {
    const std::string file = pugi::as_utf8(path);
    const SetAside aside = SetDamagedFileAside(file);
    // An empty keptAs means the rename failed and aside.error says why. The caller then gets
    // kStillThere, so it knows not to save over the damaged file.
    if (!aside.keptAs) {
        Trace(
            "load: %s cannot be read (%s) nor moved aside (%s); the defaults are used and the "
            "file is left as it is\n",
            file.c_str(), reason.c_str(), aside.error.message().c_str());
        return DataFileLoad::kStillThere;
    }
    Trace("load: %s cannot be read (%s); kept as %s, the defaults are used\n", file.c_str(),
          reason.c_str(), aside.keptAs->c_str());
    return DataFileLoad::kSetAside;
}

}  // namespace

DataFileLoad ReadDataFile(pugi::xml_document& document, const std::wstring& path, EmptyFile empty) {
    const XmlFileResult result = ReadXmlFile(document, path);
    switch (result.status) {
        case XmlFileStatus::kLoaded:
            return DataFileLoad::kLoaded;
        case XmlFileStatus::kMissing:
            return DataFileLoad::kMissing;
        default:
            if (IsEmptyTable(result, path, empty)) {
                // Reset so the caller gets an empty document, whatever the failed parse left in
                // it.
                document.reset();
                return DataFileLoad::kLoaded;
            }
            return KeepAside(path, result.reason);
    }
}

}  // namespace platform
