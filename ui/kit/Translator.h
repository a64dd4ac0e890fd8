#pragma once

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

// One language's translations, read from a translator document's "language" element:
//   <language name="en">
//     <context name="main"><item src="Speed" dst="Speed"/></context>
//   </language>
class STranslator {
public:
    static constexpr std::size_t kMaxNameLength = 64;

    // False (traced) when the element is missing or has no name; items without a source are
    // skipped (traced), so a damaged file gives a partial translator.
    bool Load(const pugi::xml_node& language);

    const std::wstring& Name() const { return name_; }
    std::optional<std::wstring> Translate(std::wstring_view context, std::wstring_view text) const;
    std::size_t Count() const { return texts_.size(); }

private:
    std::wstring name_;
    std::map<std::pair<std::wstring, std::wstring>, std::wstring, std::less<>> texts_;
};

using TranslatorPtr = std::shared_ptr<const STranslator>;

// The translators in use. Setting a language drops the translators of any other language, so
// installing the new language's translator switches every later translation.
class STranslatorMgr {
public:
    void SetLanguage(std::wstring_view name);
    const std::wstring& Language() const { return language_; }
    // Replaces an installed translator of the same name.
    void Install(TranslatorPtr translator);
    // The translation in `context`, else in the empty context, else `text` unchanged.
    std::wstring Translate(std::wstring_view context, std::wstring_view text) const;
    std::size_t Count() const { return translators_.size(); }

private:
    std::wstring language_;
    std::vector<TranslatorPtr> translators_;
};

}  // namespace kit
