#include "ui/main/KeyRecordBuilder.h"

#include "app/AppConfig.h"
#include "keymap/KeyCodeTable.h"
#include "keymap/MacroLibrary.h"

namespace {

enum Kind : int32_t { kMacro = 0, kSingleKey = 1, kMediaKey = 2, kFunctionKey = 3 };
constexpr int32_t kPlayRemap = 1;
constexpr int32_t kPlayCounted = 2;

template <typename List>
bool InRange(int32_t index, const List& list) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

bool FillMacro(const MacroLibrary& library, KeyRecord& record) {
    const MacroGroup* group = library.GetGroup(-1);
    if (!group) {
        return false;
    }
    record.steps = group->steps;
    record.group = group->name;
    record.play = library.playValue;
    record.repeat = library.repeat;
    return true;
}

// One key pressed and released with the re-assigned key.
void FillRemap(uint32_t stepCode, std::wstring group, KeyRecord& record) {
    record.AppendStep(stepCode, 0, 0, L"");
    record.group = std::move(group);
    record.play = kPlayRemap;
    record.repeat = 1;
}

bool FillCombination(const CombinationKeyEntry& entry, KeyRecord& record) {
    if (entry.keys.empty()) {
        return false;
    }
    // The presses wait one millisecond longer than the releases, so each key is down before
    // the next one goes down.
    for (const KeyPair& pair : entry.keys) {
        record.AppendStep(static_cast<uint32_t>(pair.code), 1,
                          static_cast<uint32_t>(pair.delay) + 1, L"");
    }
    for (const KeyPair& pair : entry.keys) {
        record.AppendStep(static_cast<uint32_t>(pair.code), 0, static_cast<uint32_t>(pair.delay),
                          L"");
    }
    record.group = entry.name;
    record.play = kPlayCounted;
    record.repeat = 1;
    return true;
}

}  // namespace

std::optional<KeyRecord> BuildKeyRecord(const MacroLibrary& library, const AppConfig& config,
                                        uint32_t code, const std::wstring& keyName) {
    KeyRecord record;
    record.code = code;
    record.name = keyName;
    record.type = library.type;
    bool built = false;
    switch (library.type) {
        case kMacro:
            built = FillMacro(library, record);
            break;
        case kSingleKey: {
            const auto skcode = static_cast<uint32_t>(library.skcode);
            FillRemap(skcode, std::wstring(KeyCodeTable::Find(skcode).name), record);
            built = true;
            break;
        }
        case kMediaKey:
            if (InRange(library.media, config.functionKeys)) {
                const FunctionKeyEntry& entry =
                    config.functionKeys[static_cast<std::size_t>(library.media)];
                FillRemap(entry.code, entry.name, record);
                built = true;
            }
            break;
        case kFunctionKey:
            built = InRange(library.function, config.combinationKeys) &&
                    FillCombination(
                        config.combinationKeys[static_cast<std::size_t>(library.function)], record);
            break;
        default:
            break;
    }
    return built ? std::optional<KeyRecord>(std::move(record)) : std::nullopt;
}
