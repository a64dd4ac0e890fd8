// Saves under kill -9: a child process rewrites a data file over and over, switching between
// two contents, until it is killed at a random moment. Whatever the moment, the file must then
// read as one of the two contents, and the next save must leave nothing but the file behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "lighting/LedEffectTable.h"
#include "lighting/SideLightTable.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKillsPerFile = 80;

// Two contents of one data file, each held by an object of the program bound to the file.
class SavedFile {
public:
    virtual ~SavedFile() = default;
    virtual bool Save(bool second) const = 0;
    // Loads the file into a fresh object of the program.
    virtual bool Loads(const fs::path& path) const = 0;
};

template <typename Format>
class LightingFile : public SavedFile {
public:
    using Slot = typename Format::Slot;
    LightingFile(const fs::path& path, Slot first, Slot second) {
        Bind(first_, path, first, 1);
        Bind(second_, path, second, Format::kSlotCount - 1);
    }
    bool Save(bool second) const override { return (second ? second_ : first_).save(); }
    bool Loads(const fs::path& path) const override {
        LightingTable<Format> fresh;
        return fresh.load(path.wstring());
    }

private:
    static void Bind(LightingTable<Format>& table, const fs::path& path, Slot slot, int current) {
        table.load(path.wstring());
        for (int32_t i = 0; i < Format::kSlotCount; ++i) {
            table.setSlot(i, slot);
        }
        table.setCurrent(current);
    }
    LightingTable<Format> first_;
    LightingTable<Format> second_;
};

class MacroFile : public SavedFile {
public:
    explicit MacroFile(const fs::path& path) {
        Bind(first_, path, 1, 2);
        Bind(second_, path, 6, 60);
    }
    bool Save(bool second) const override { return (second ? second_ : first_).Save(); }
    bool Loads(const fs::path& path) const override { return MacroLibrary().Load(path.wstring()); }

private:
    static void Bind(MacroLibrary& library, const fs::path& path, int groups, int steps) {
        library.Load(path.wstring());
        for (int g = 0; g < groups; ++g) {
            library.AddGroup();
            for (int s = 0; s < steps; ++s) {
                library.GetGroup(g)->AppendStep({0x70004u + s, s % 2u, 10u * s, L"Key"});
            }
        }
        library.repeat = groups;
    }
    MacroLibrary first_;
    MacroLibrary second_;
};

class RecordFile : public SavedFile {
public:
    explicit RecordFile(const fs::path& path) {
        Bind(first_, path, 1);
        Bind(second_, path, 40);
    }
    bool Save(bool second) const override { return (second ? second_ : first_).Save(); }
    bool Loads(const fs::path& path) const override {
        KeyRecordTable fresh;
        return fresh.Load(path.wstring());
    }

private:
    static void Bind(KeyRecordTable& table, const fs::path& path, int records) {
        table.Load(path.wstring());
        for (int r = 0; r < records; ++r) {
            KeyRecord record{0x70004u + r, 0, 2, 3, L"A", L"Group 0", {}};
            for (int s = 0; s < 8; ++s) {
                record.AppendStep(0xC00E9, s % 2, 11, L"Volume Up");
            }
            table.AddOrReplace(record);
        }
    }
    KeyRecordTable first_;
    KeyRecordTable second_;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry of the folder but the data file itself.
std::vector<std::string> Strays(const fs::path& file) {
    std::vector<std::string> strays;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        if (entry.path() != file) {
            strays.push_back(entry.path().filename().string());
        }
    }
    return strays;
}

// Starts a child that saves the two contents in turn for ever; returns once it is saving.
pid_t StartSaving(const SavedFile& file) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        const char go = 1;
        bool ok = ::write(ready[1], &go, 1) == 1;
        for (bool second = true; ok; second = !second) {
            ok = file.Save(second);
        }
        ::_exit(3);  // only a failed save gets here
    }
    ::close(ready[1]);
    char go = 0;
    const bool started = child > 0 && ::read(ready[0], &go, 1) == 1;
    ::close(ready[0]);
    return started ? child : -1;
}

struct Figures {
    int kills = 0;
    int first = 0;           // the file read as the first content
    int second = 0;          // ... as the second
    int strayAfterKill = 0;  // kills that left a temporary file (a save was cut short)
    int strayAfterSave = 0;  // ... still there after the next save
};

class KillDuringSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vhk-kill-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        dir_ = made;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Kills a saving child kKillsPerFile times and checks the file after each kill.
    void Run(const char* name, const std::function<std::unique_ptr<SavedFile>(fs::path)>& make) {
        // A folder per file, so that only this file's saves can leave anything there.
        const fs::path path = dir_ / (std::string(name) + ".d") / name;
        fs::create_directory(path.parent_path());
        const std::unique_ptr<SavedFile> file = make(path);
        ASSERT_TRUE(file->Save(false));
        const std::string first = ReadAll(path);
        ASSERT_TRUE(file->Save(true));
        const std::string second = ReadAll(path);
        ASSERT_NE(first, second);

        // Random moments up to a few saves long, so kills land anywhere in a save.
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i) {
            file->Save(i % 2);
        }
        const auto saveTime = (std::chrono::steady_clock::now() - start) / 10;
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int64_t> moment(
            0, 3 * std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() + 50);

        Figures figures;
        for (int kill = 0; kill < kKillsPerFile; ++kill) {
            const pid_t child = StartSaving(*file);
            ASSERT_GT(child, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << name << ": the child stopped saving by itself";
            ++figures.kills;

            const std::string now = ReadAll(path);
            ASSERT_TRUE(now == first || now == second) << name << " torn after kill " << kill;
            ASSERT_TRUE(file->Loads(path)) << name << " does not load after kill " << kill;
            (now == first ? figures.first : figures.second)++;
            figures.strayAfterKill += !Strays(path).empty();

            ASSERT_TRUE(file->Save(kill % 2));
            for (const std::string& stray : Strays(path)) {
                ++figures.strayAfterSave;
                ADD_FAILURE() << name << ": " << stray << " left after the save that followed kill "
                              << kill;
            }
            // The next kill starts from a clean folder, so each kill is counted on its own.
            for (const std::string& stray : Strays(path)) {
                fs::remove(path.parent_path() / stray);
            }
        }
        std::printf(
            "%-14s %d kills: %d first, %d second content; %d cut a save short, %d left "
            "temporary files after the next save\n",
            name, figures.kills, figures.first, figures.second, figures.strayAfterKill,
            figures.strayAfterSave);
    }

    fs::path dir_;
};

TEST_F(KillDuringSaveTest, LightingFilesReadOldOrNew) {
    Run("ledeffect.xml", [](fs::path path) {
        return std::make_unique<LightingFile<EffectFileFormat>>(path, EffectSlot{1, 0, 1, 1},
                                                                EffectSlot{5, 2, 0, 2});
    });
    Run("sidemodel.xml", [](fs::path path) {
        return std::make_unique<LightingFile<SideFileFormat>>(path, SideSlot{0x30, 0},
                                                              SideSlot{0x70, 0});
    });
}

TEST_F(KillDuringSaveTest, MacroAndRecordFilesReadOldOrNew) {
    Run("macro.xml", [](fs::path path) { return std::make_unique<MacroFile>(path); });
    Run("record.xml", [](fs::path path) { return std::make_unique<RecordFile>(path); });
}

}  // namespace
