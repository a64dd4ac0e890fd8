// "config.xml" as shipped or edited: the same file always reads the same, a file that does not
// parse leaves every field empty, and every entry of the key lists is read.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/AppConfig.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Compares every field the fuzzer checks, entry by entry; list lengths must match before elements
// are compared.
bool SameFields(const AppConfig& a, const AppConfig& b) {
    if (a.vid != b.vid || a.pid != b.pid || a.interface != b.interface ||
        a.subdevice != b.subdevice || a.languageIsChinese != b.languageIsChinese ||
        a.functionKeys.size() != b.functionKeys.size() ||
        a.combinationKeys.size() != b.combinationKeys.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.functionKeys.size(); ++i) {
        const auto& x = a.functionKeys[i];
        const auto& y = b.functionKeys[i];
        if (x.name != y.name || x.code != y.code || x.path != y.path || x.argm != y.argm) {
            return false;
        }
    }
    for (std::size_t i = 0; i < a.combinationKeys.size(); ++i) {
        const auto& x = a.combinationKeys[i].keys;
        const auto& y = b.combinationKeys[i].keys;
        // Names and key counts are compared first so the inner loop indexes both lists within
        // range.
        if (a.combinationKeys[i].name != b.combinationKeys[i].name || x.size() != y.size()) {
            return false;
        }
        for (std::size_t k = 0; k < x.size(); ++k) {
            if (x[k].code != y[k].code || x[k].delay != y[k].delay) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietTraces();
    const std::wstring path = fuzz::TempPath("config.xml");
    fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    AppConfig first;
    first.load(path);
    AppConfig second;
    // A second, separate load of the same file must give identical fields, so loading depends on
    // nothing but the file's bytes.
    second.load(path);
    FUZZ_CHECK(SameFields(first, second));

    pugi::xml_document document;
    // When pugixml cannot parse the bytes, the loaded config must equal a default-constructed
    // AppConfig.
    if (!document.load_buffer(data, size)) {
        FUZZ_CHECK(SameFields(first, AppConfig()));
        return 0;
    }
    std::size_t named = 0;
    // Counts element children of funkey whose name is non-empty as wide text, so comments, text
    // nodes and nameless elements must not become function keys.
    for (const pugi::xml_node& child : document.child("funkey").children()) {
        // A name of nothing but bytes that are not UTF-8 reads as empty.
        named += child.type() == pugi::node_element &&
                 !pugi::as_wide(child.attribute("name").value()).empty();
    }
    FUZZ_CHECK(first.functionKeys.size() == named);
    std::size_t combinations = 0;
    for (const pugi::xml_node& child : document.child("combkey").children()) {
        // Every element under combkey counts, named or not, so each must become one combination
        // key.
        combinations += child.type() == pugi::node_element;
    }
    FUZZ_CHECK(first.combinationKeys.size() == combinations);
    return 0;
}
