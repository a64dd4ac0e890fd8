#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "lighting/LightingFile.h"
#include "platform/DataFolder.h"
#include "platform/FileSaver.h"

// A lighting table: a fixed number of slots, the selected one, and the file they live in.
// `Format` gives the slot type, the slot count, the file name and how one slot is read,
// written and reset. Changed on the user-interface thread only; the delayed effect report
// reads a slot from a worker thread, so slots and the selection are atomics handed out as
// copies.
template <typename Format>
class LightingTable {
public:
    using Slot = typename Format::Slot;
    static constexpr int32_t kSlotCount = Format::kSlotCount;

    LightingTable() = default;
    LightingTable(const LightingTable&) = delete;
    LightingTable& operator=(const LightingTable&) = delete;

    // -1 means the current slot; std::nullopt for anything that resolves to no slot.
    std::optional<Slot> slot(int32_t index) const {
        const auto resolved = resolve(index);
        if (!resolved) {
            return std::nullopt;
        }
        return slots_[*resolved].load();
    }

    // Changes memory only (the caller saves); false when `index` resolves to no slot.
    bool setSlot(int32_t index, const Slot& value) {
        const auto resolved = resolve(index);
        if (!resolved) {
            return false;
        }
        slots_[*resolved].store(value);
        return true;
    }

    int32_t current() const { return current_.load(); }

    // Stores the selection as given, then saves.
    bool setCurrent(int32_t index) {
        current_.store(index);
        return save();
    }

    // Every slot to its factory value, the selection to 0, then saves.
    bool resetDefaults() {
        resetSlots();
        return save();
    }

    // True when the file was read; false when it was missing or unreadable and the defaults
    // were taken instead, and written to the file unless a damaged file that could not be moved
    // aside is still there. Slots the file has no element for keep their values.
    bool load(const std::wstring& path) {
        path_ = path;
        const lighting::LightingRead read =
            lighting::ReadLightingFile(path_, kSlotCount, slotReader());
        if (read.load == platform::DataFileLoad::kLoaded) {
            current_.store(read.current);
            return true;
        }
        resetSlots();
        if (read.load != platform::DataFileLoad::kStillThere) {
            save();
        }
        return false;
    }
    bool load() { return load(DefaultPath()); }
    // load() from the factory values, so slots the file lacks do not keep the last file's.
    bool reload(const std::wstring& path) {
        resetSlots();
        return load(path);
    }

    // Rewrites the whole file at path(); false when it could not be written (with a saver
    // that writes later, true once it holds the bytes).
    bool save() const {
        return lighting::WriteLightingFile(path_, current_.load(), kSlotCount, slotWriter(),
                                           *saver_);
    }

    // What load() and save() read and write, without the file: the slots and selection of a
    // parsed file, and the document a save writes.
    void loadDocument(const pugi::xml_document& document) {
        current_.store(lighting::ReadLightingDocument(document, kSlotCount, slotReader()));
    }
    void writeDocument(pugi::xml_document& document) const {
        lighting::WriteLightingDocument(document, current_.load(), kSlotCount, slotWriter());
    }
    // Saves from now on go to `saver` (at first, written at once on the caller's thread).
    void saveThrough(platform::IFileSaver& saver) { saver_ = &saver; }

    const std::wstring& path() const { return path_; }

    // The table's file in the user's data folder.
    static std::wstring DefaultPath() { return platform::DataFilePath(Format::kFileName); }

private:
    lighting::ItemReader slotReader() {
        return [this](int32_t slot, const pugi::xml_node& item) {
            slots_[slot].store(Format::ReadItem(item, slots_[slot].load()));
        };
    }
    lighting::ItemWriter slotWriter() const {
        return [this](int32_t slot, pugi::xml_node& item) {
            Format::WriteItem(slots_[slot].load(), item);
        };
    }

    void resetSlots() {
        for (int32_t i = 0; i < kSlotCount; ++i) {
            slots_[i].store(Format::DefaultSlot(i, slots_[i].load()));
        }
        current_.store(0);
    }

    // A worker thread reads slots while the user-interface thread changes them; no locks.
    static_assert(std::atomic<Slot>::is_always_lock_free);

    std::optional<int32_t> resolve(int32_t index) const {
        const int32_t resolved = index == -1 ? current_.load() : index;
        if (resolved < 0 || resolved >= kSlotCount) {
            return std::nullopt;
        }
        return resolved;
    }

    std::wstring path_;
    platform::IFileSaver* saver_ = &platform::ImmediateFileSaver::Instance();
    std::array<std::atomic<Slot>, kSlotCount> slots_{};
    std::atomic<int32_t> current_{0};
};
