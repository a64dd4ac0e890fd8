#include "keymap/MacroLibrary.h"

#include <algorithm>
#include <string>
#include <utility>

#include "keymap/DataXml.h"
#include "keymap/IndexRange.h"
#include "keymap/MacroGroupXml.h"
#include "platform/DataFolder.h"

using keymap::IndexInRange;

namespace {

// The "config" attributes in file order.
struct ConfigField {
    const char* attribute;
    int32_t MacroLibrary::*field;
};
constexpr ConfigField kConfigFields[] = {
    {"type", &MacroLibrary::type},   {"repeat", &MacroLibrary::repeat},
    {"mode", &MacroLibrary::mode},   {"delay", &MacroLibrary::delay},
    {"media", &MacroLibrary::media}, {"function", &MacroLibrary::function},
    {"group", &MacroLibrary::group}, {"skcode", &MacroLibrary::skcode},
    {"play", &MacroLibrary::play},
};

}  // namespace

MacroLibrary& MacroLibrary::Instance() {
    static auto* library = new MacroLibrary;
    return *library;
}

std::wstring MacroLibrary::DefaultPath() {
    return platform::DataFilePath(kFileName);
}

void MacroLibrary::Reset() {
    std::wstring path = std::move(path_);
    platform::IFileSaver* saver = saver_;
    *this = MacroLibrary();
    path_ = std::move(path);
    saver_ = saver;
}

bool MacroLibrary::Load(const std::wstring& path) {
    pugi::xml_document document;
    if (!keymap::LoadDataFile(path, path_, document)) {
        return false;
    }
    groups_ = keymap::ReadMacroElement(document.child("macro"));
    if (pugi::xml_node config = document.child("config")) {
        // Read unsigned and stored signed, so a -1 written by Save() comes back as -1. A
        // missing attribute reads as 0, not as the field's default.
        for (const ConfigField& entry : kConfigFields) {
            this->*entry.field =
                static_cast<int32_t>(keymap::ReadUnsigned(config.attribute(entry.attribute)));
        }
    }
    return true;
}

bool MacroLibrary::Save() const {
    pugi::xml_document document;
    pugi::xml_node config = document.append_child("config");
    for (const ConfigField& entry : kConfigFields) {
        config.append_attribute(entry.attribute).set_value(this->*entry.field);
    }
    keymap::AppendMacroElement(document, groups_);
    return keymap::SaveDataFile(document, path_, *saver_);
}

bool MacroLibrary::HasGroupNamed(const std::wstring& name) const {
    return std::any_of(groups_.begin(), groups_.end(),
                       [&name](const MacroGroup& each) { return each.name == name; });
}

void MacroLibrary::AddGroup() {
    int32_t n = GroupCount();
    while (HasGroupNamed(L"Group " + std::to_wstring(n))) {
        ++n;
    }
    groups_.push_back(MacroGroup{L"Group " + std::to_wstring(n), {}});
    Save();
}

bool MacroLibrary::AppendGroups(const std::vector<MacroGroup>& groups) {
    for (MacroGroup group : groups) {
        const std::wstring base = group.name;
        for (int n = 2; HasGroupNamed(group.name); ++n) {
            group.name = base + L" (" + std::to_wstring(n) + L")";
        }
        groups_.push_back(std::move(group));
    }
    return Save();
}

bool MacroLibrary::RemoveGroup(int32_t index) {
    if (!IndexInRange(index, groups_.size())) {
        return false;
    }
    groups_.erase(groups_.begin() + index);
    Save();
    return true;
}

bool MacroLibrary::RenameGroup(int32_t index, const std::wstring& name) {
    if (!IndexInRange(index, groups_.size()) || groups_[index].name == name) {
        return false;
    }
    groups_[index].name = name;
    Save();
    return true;
}

MacroGroup* MacroLibrary::GetGroup(int32_t index) {
    return const_cast<MacroGroup*>(std::as_const(*this).GetGroup(index));
}

const MacroGroup* MacroLibrary::GetGroup(int32_t index) const {
    const int32_t chosen = index < 0 ? group : index;
    return IndexInRange(chosen, groups_.size()) ? &groups_[chosen] : nullptr;
}

int32_t MacroLibrary::GroupCount() const {
    return static_cast<int32_t>(groups_.size());
}
