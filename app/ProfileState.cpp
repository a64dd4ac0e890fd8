/*
 * Reads and writes the profile record, an XML file whose "profiles" root holds the active and
 * chosen names, an optional pending step and the name that step started from. kPendingNames serves
 * both directions, so a pending value that is written reads back as itself.
 */
#include "app/ProfileState.h"

#include <pugixml.hpp>

#include <utility>

#include "platform/XmlFile.h"

namespace {

// kNone has the empty name: a missing pending attribute reads as kNone, and WriteProfileState
// leaves the attribute out for it.
constexpr std::pair<ProfileState::Pending, const char*> kPendingNames[] = {
    {ProfileState::Pending::kNone, ""},
    {ProfileState::Pending::kFiles, "files"},
    {ProfileState::Pending::kRename, "rename"},
};

const char* PendingName(ProfileState::Pending pending) {
    for (const auto& [value, name] : kPendingNames) {
        if (value == pending) {
            return name;
        }
    }
    return "";
}

std::optional<ProfileState::Pending> PendingFromName(const std::string& text) {
    for (const auto& [value, name] : kPendingNames) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::wstring Text(pugi::xml_node node, const char* attribute) {
    return pugi::as_wide(node.attribute(attribute).as_string());
}

}  // namespace

std::optional<ProfileState> ReadProfileState(const std::wstring& path) {
    pugi::xml_document document;
    if (!platform::LoadXmlDocument(document, path)) {
        return std::nullopt;
    }
    const pugi::xml_node root = document.child("profiles");
    const auto pending = PendingFromName(root.attribute("pending").as_string());
    // Built before the checks; with no root every text is empty.
    ProfileState state{Text(root, "active"), Text(root, "chosen"),
                       pending.value_or(ProfileState::Pending::kNone), Text(root, "from")};
    // No root, an unknown pending name or an empty active name makes the record unreadable, and
    // ProfileStore::Open then starts fresh.
    if (!root || !pending || state.active.empty()) {
        return std::nullopt;
    }
    if (state.chosen.empty()) {
        state.chosen = state.active;
    }
    return state;
}

bool WriteProfileState(const std::wstring& path, const ProfileState& state) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("profiles");
    root.append_attribute("active").set_value(pugi::as_utf8(state.active).c_str());
    root.append_attribute("chosen").set_value(pugi::as_utf8(state.chosen).c_str());
    if (state.pending != ProfileState::Pending::kNone) {
        root.append_attribute("pending").set_value(PendingName(state.pending));
    }
    // from is written only when set, so a settled record has no from attribute.
    if (!state.from.empty()) {
        root.append_attribute("from").set_value(pugi::as_utf8(state.from).c_str());
    }
    return platform::SaveXmlDocument(document, path);
}
