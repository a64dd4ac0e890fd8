/*
 * Maps layout tags to creator functions and keeps a side list of the tags in registration order
 * for Tags(). Register and Unregister keep the map and the list in step, and Create calls the
 * matching creator.
 */
#include "ui/kit/ClassFactory.h"

#include <algorithm>

namespace kit {

bool ClassFactory::Register(const std::wstring& tag, Creator creator) {
    // Empty tags, empty creators and duplicates are refused, so order_ never holds a tag twice.
    if (tag.empty() || !creator || creators_.count(tag) != 0) {
        return false;
    }
    creators_.emplace(tag, std::move(creator));
    order_.push_back(tag);
    return true;
}

bool ClassFactory::Unregister(std::wstring_view tag) {
    const auto found = creators_.find(tag);
    if (found == creators_.end()) {
        return false;
    }
    creators_.erase(found);
    // erase removes the single matching entry, keeping the order of the rest.
    std::erase(order_, std::wstring(tag));
    return true;
}

bool ClassFactory::Has(std::wstring_view tag) const {
    return creators_.find(tag) != creators_.end();
}

Control* ClassFactory::Create(std::wstring_view tag, QWidget* parent) const {
    const auto found = creators_.find(tag);
    return found == creators_.end() ? nullptr : found->second(parent);
}

}  // namespace kit
