/*
 * Reads and writes profiles.xml as a single profiles element whose attributes hold the active and
 * chosen names, the pending step and the from name. Pending steps are turned into text and back
 * through one shared table. Every name that is read is checked first, and a bad one is traced and
 * read as empty.
 */
#include "profiles/ProfileState.h"

#include <pugixml.hpp>

#include <utility>

#include "platform/Trace.h"
#include "platform/XmlFile.h"
#include "profiles/ProfileName.h"

namespace {

// kNone maps to the empty string, so a missing pending attribute, which reads as empty, comes back
// as kNone. Writing leaves the attribute out for kNone.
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

// An unknown word yields std::nullopt, which ReadProfileState treats as a damaged file.
std::optional<ProfileState::Pending> PendingFromName(const std::string& text) {
    for (const auto& [value, name] : kPendingNames) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

// The profile name in `attribute`; empty when there is none or when it is none a profile can
// have (the file was edited by hand or by another program): such a name never becomes a path.
std::wstring Name(pugi::xml_node node, const char* attribute, const std::wstring& path) {
    const std::string bytes = node.attribute(attribute).as_string();
    if (bytes.empty()) {
        return {};
    }
    if (const char* reason = WhyNoProfileName(bytes)) {
        platform::Trace("profiles: the %s profile in %s is ignored: %s\n", attribute,
                        pugi::as_utf8(path).c_str(), reason);
        return {};
    }
    return pugi::as_wide(bytes);
}

}  // namespace

std::optional<ProfileState> ReadProfileState(const std::wstring& path) {
    pugi::xml_document document;
    if (!platform::LoadXmlDocument(document, path)) {
        return std::nullopt;
    }
    const pugi::xml_node root = document.child("profiles");
    const auto pending = PendingFromName(root.attribute("pending").as_string());
    // The names are read before root is checked. With no profiles element, each attribute reads as
    // empty, and the state is then refused below.
    ProfileState state{Name(root, "active", path), Name(root, "chosen", path),
                       pending.value_or(ProfileState::Pending::kNone), Name(root, "from", path)};
    if (!root || !pending || state.active.empty()) {
        return std::nullopt;
    }
    // A record with no usable chosen name takes the active one: active "Work" with chosen "" reads
    // as chosen "Work".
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
    if (!state.from.empty()) {
        root.append_attribute("from").set_value(pugi::as_utf8(state.from).c_str());
    }
    return platform::SaveXmlDocument(document, path);
}
