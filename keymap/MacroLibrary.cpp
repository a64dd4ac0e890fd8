/*
 * Holds the macro groups and the dialog settings stored in "macro.xml". The kConfigFields table
 * drives both reading and writing of the "config" attributes through pointers to members, so the
 * file order matches the table order. AddGroup, AppendGroups, RemoveGroup and RenameGroup save at
 * once, and a failed remove or rename saves nothing. Load binds the path even when it fails; Reset
 * clears the contents but keeps the path and saver.
 */
#include "keymap/MacroLibrary.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "keymap/DataXml.h"
#include "keymap/IndexRange.h"
#include "keymap/MacroGroupXml.h"
#include "keymap/MacroLimits.h"
#include "platform/DataFolder.h"

using keymap::IndexInRange;

namespace {

// The "config" attributes in file order.
struct ConfigField {
    const char* attribute;
    // A pointer to the int32_t setting this attribute stores.
    int32_t MacroLibrary::*field;
};
// A setting added here is both written and read, with no other change needed.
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
    // Path and saver are taken out first so that the default assignment below cannot clear them.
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
    LoadDocument(document);
    return true;
}

void MacroLibrary::LoadDocument(const pugi::xml_document& document) {
    // Without a "macro" element no groups are read, and the old groups are replaced by none.
    groups_ = keymap::ReadMacroElement(document.child("macro"));
    // Without a "config" element the settings keep their current values.
    if (pugi::xml_node config = document.child("config")) {
        // Read unsigned and stored signed, so a -1 written by Save() comes back as -1. A
        // missing attribute reads as 0, not as the field's default.
        for (const ConfigField& entry : kConfigFields) {
            this->*entry.field =
                static_cast<int32_t>(keymap::ReadUnsigned(config.attribute(entry.attribute)));
        }
        KeepSettingsInRange();
    }
}

void MacroLibrary::KeepSettingsInRange() {
    type = keymap::KnownOrFirst(type, keymap::kLastFunctionKind);
    mode = keymap::KnownOrFirst(mode, keymap::kLastDelayMode);
    repeat = keymap::ClampRepeat(repeat);
    // ClampDelay's result is cast back to the signed field.
    delay = static_cast<int32_t>(keymap::ClampDelay(delay));
}

bool MacroLibrary::Save() const {
    pugi::xml_document document;
    WriteDocument(document);
    return keymap::SaveDataFile(document, path_, *saver_);
}

void MacroLibrary::WriteDocument(pugi::xml_document& document) const {
    pugi::xml_node config = document.append_child("config");
    for (const ConfigField& entry : kConfigFields) {
        config.append_attribute(entry.attribute).set_value(this->*entry.field);
    }
    keymap::AppendMacroElement(document, groups_);
}

bool MacroLibrary::HasGroupNamed(const std::wstring& name) const {
    return std::any_of(groups_.begin(), groups_.end(),
                       [&name](const MacroGroup& each) { return each.name == name; });
}

void MacroLibrary::AddGroup() {
    // The search starts at the count; with "Group 0" and "Group 2" the count is 2, "Group 2" is
    // taken, so the new group is "Group 3".
    int32_t n = GroupCount();
    while (HasGroupNamed(L"Group " + std::to_wstring(n))) {
        ++n;
    }
    groups_.push_back(MacroGroup{L"Group " + std::to_wstring(n), {}});
    Save();
}

bool MacroLibrary::AppendGroups(std::vector<MacroGroup> groups) {
    // Linear in the names: a set of the names taken, and per name the next suffix to try, so
    // thousands of groups of one name do not search the list again for each suffix.
    std::unordered_set<std::wstring> taken;
    for (const MacroGroup& group : groups_) {
        taken.insert(group.name);
    }
    std::unordered_map<std::wstring, int> nextSuffix;
    groups_.reserve(groups_.size() + groups.size());
    for (MacroGroup& group : groups) {
        // Names are checked against existing names and the ones added earlier in this call.
        if (!taken.insert(group.name).second) {
            // Example: with "A" present, two incoming "A" groups become "A (2)" and "A (3)"; an
            // existing "A (2)" is skipped over.
            int& n = nextSuffix.try_emplace(group.name, 2).first->second;
            std::wstring name;
            do {
                name = group.name + L" (" + std::to_wstring(n++) + L")";
            } while (!taken.insert(name).second);
            group.name = std::move(name);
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
    // Renaming to the same name gives false and saves nothing.
    if (!IndexInRange(index, groups_.size()) || groups_[index].name == name) {
        return false;
    }
    groups_[index].name = name;
    Save();
    return true;
}

MacroGroup* MacroLibrary::GetGroup(int32_t index) {
    // Shares the index rule of the const overload, including the choice of the current group for a
    // negative index.
    return const_cast<MacroGroup*>(std::as_const(*this).GetGroup(index));
}

const MacroGroup* MacroLibrary::GetGroup(int32_t index) const {
    // A negative index selects the current `group` setting: with index -1 and group 2, the third
    // group is returned.
    const int32_t chosen = index < 0 ? group : index;
    return IndexInRange(chosen, groups_.size()) ? &groups_[chosen] : nullptr;
}

int32_t MacroLibrary::GroupCount() const {
    return static_cast<int32_t>(groups_.size());
}
