/*
 * Reads one language's translations into a map keyed by context and source text. The manager
 * searches its installed translators newest first. It tries the given context in every translator
 * before trying the empty context. So a context entry in an older translator beats a general entry
 * in a newer one.
 */
#include "ui/kit/Translator.h"

#include <algorithm>

#include "platform/Trace.h"
#include "ui/kit/Text.h"

namespace kit {

bool STranslator::Load(const pugi::xml_node& language) {
    // Clearing first means a failed load leaves an empty translator rather than the previous
    // contents.
    name_.clear();
    texts_.clear();
    if (!language) {
        platform::Trace("kit: translator document has no <language> element\n");
        return false;
    }
    // The name is cut to kMaxNameLength characters before the empty check.
    name_ = Widen(language.attribute("name").value()).substr(0, kMaxNameLength);
    if (name_.empty()) {
        platform::Trace("kit: translator <language> has no name\n");
        return false;
    }
    for (const auto& context : language.children("context")) {
        const std::wstring contextName = Widen(context.attribute("name").value());
        for (const auto& item : context.children("item")) {
            const auto source = item.attribute("src");
            if (!source || !*source.value()) {
                platform::Trace("kit: translator '%s' has an item without a source\n",
                                pugi::as_utf8(name_).c_str());
                continue;
            }
            // A missing dst still records an entry, which translates to empty text. A repeated
            // context and source keeps the last one.
            texts_[{contextName, Widen(source.value())}] = Widen(item.attribute("dst").value());
        }
    }
    return true;
}

std::optional<std::wstring> STranslator::Translate(std::wstring_view context,
                                                   std::wstring_view text) const {
    const auto found = texts_.find(std::make_pair(std::wstring(context), std::wstring(text)));
    if (found == texts_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void STranslatorMgr::SetLanguage(std::wstring_view name) {
    language_ = std::wstring(name);
    // Only translators named after the language are kept, so the list may be empty until the next
    // Install.
    std::erase_if(translators_, [this](const TranslatorPtr& t) { return t->Name() != language_; });
}

void STranslatorMgr::Install(TranslatorPtr translator) {
    if (!translator) {
        return;
    }
    std::erase_if(translators_, [&translator](const TranslatorPtr& t) {
        return t->Name() == translator->Name();
    });
    // Inserting at the front makes the newest translator win over older ones within the same
    // scope.
    translators_.insert(translators_.begin(), std::move(translator));
}

std::wstring STranslatorMgr::Translate(std::wstring_view context, std::wstring_view text) const {
    for (const std::wstring_view scope : {context, std::wstring_view()}) {
        for (const auto& translator : translators_) {
            if (auto translated = translator->Translate(scope, text)) {
                return *translated;
            }
        }
        // With an empty context the second pass would repeat the first, so it is skipped.
        if (context.empty()) {
            break;
        }
    }
    return std::wstring(text);
}

}  // namespace kit
