// The background saver: files written in the order they were saved, a queued save replaced by
// a later one of the same file, everything written by Flush and by the end, failures traced.
#include "platform/FileSaver.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fakes/TempFolder.h"
#include "fakes/TraceCapture.h"

namespace {

using Written = std::vector<std::pair<std::string, std::string>>;

// Records the writes instead of making them; the first write can be kept waiting until the
// test lets it go, so that a test can save while a write is in progress.
class RecordedWrites {
public:
    // The returned writer marks that a write has begun, then blocks while the writes are closed,
    // records the write and reports success. Calling Close before a save therefore holds the first
    // write inside the writer.
    platform::BackgroundFileSaver::Write Write() {
        return [this](const std::string& path, std::string_view bytes) {
            std::unique_lock lock(mutex_);
            writing_ = true;
            changed_.notify_all();
            // The wait ends only once Open sets open_ and notifies.
            changed_.wait(lock, [this] { return open_; });
            written_.emplace_back(path, bytes);
            return true;
        };
    }
    void Close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void WaitUntilWriting() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return writing_; });
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    Written Result() {
        std::lock_guard lock(mutex_);
        return written_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Starts open, so writes go through unless a test calls Close.
    bool open_ = true;
    bool writing_ = false;
    Written written_;
};

TEST(FileSaverTest, QueuedSavesAreWrittenInOrderAndALaterSaveReplacesAQueuedOne) {
    const struct {
        const char* name;
        Written saves;
        Written expected;
    } rows[] = {
        {"different files in the order saved",
         {{"a", "1"}, {"b", "1"}, {"c", "1"}},
         {{"a", "1"}, {"b", "1"}, {"c", "1"}}},
        {"a quick run of saves of one file ends in one write",
         {{"a", "1"}, {"a", "2"}, {"a", "3"}},
         {{"a", "3"}}},
        // Never the newer bytes first: the replaced save does not keep its place ahead of b.
        {"a replacing save takes its own place in the order",
         {{"a", "1"}, {"b", "1"}, {"a", "2"}},
         {{"b", "1"}, {"a", "2"}}},
        {"each file keeps only its last save",
         {{"a", "1"}, {"b", "1"}, {"a", "2"}, {"b", "2"}, {"c", "1"}},
         {{"a", "2"}, {"b", "2"}, {"c", "1"}}},
    };
    for (const auto& row : rows) {
        RecordedWrites writes;
        platform::BackgroundFileSaver saver(writes.Write());
        // With the saver held, nothing is written until Flush, which lets the queue be inspected
        // in a known state.
        saver.HoldForTesting();
        for (const auto& [path, bytes] : row.saves) {
            EXPECT_TRUE(saver.Save(path, bytes)) << row.name;
        }
        EXPECT_TRUE(writes.Result().empty()) << row.name;
        saver.Flush();
        // Example for the third row: a1, b1, a2 are queued. a2 removes the queued a1 and joins the
        // queue after b1, so the writes are b1 then a2.
        EXPECT_EQ(writes.Result(), row.expected) << row.name;
    }
}

// A save made while the same file is being written is not merged into that write. It is written
// after it.
TEST(FileSaverTest, ASaveDuringAWriteOfTheSameFileIsWrittenAfterIt) {
    RecordedWrites writes;
    platform::BackgroundFileSaver saver(writes.Write());
    writes.Close();
    saver.Save("a", "1");
    // Waiting here ensures the second save arrives while "a" is inside the writer, not still
    // queued, where it would simply replace the first save.
    writes.WaitUntilWriting();
    saver.Save("a", "2");
    writes.Open();
    saver.Flush();
    EXPECT_EQ(writes.Result(), (Written{{"a", "1"}, {"a", "2"}}));
}

class FileSaverFilesTest : public fakes::TempFolderTest {};

TEST_F(FileSaverFilesTest, FlushReturnsWithEveryFileWrittenAsSaved) {
    platform::BackgroundFileSaver saver;
    for (int i = 0; i < 20; ++i) {
        saver.Save(folder_ / "a.xml", "a" + std::to_string(i));
        saver.Save(folder_ / "b.xml", "b" + std::to_string(i));
    }
    saver.Flush();
    // Only the final bytes of each file are checked, the 20th save of a and of b.
    EXPECT_EQ(fakes::ReadText(dir_ / "a.xml"), "a19");
    EXPECT_EQ(fakes::ReadText(dir_ / "b.xml"), "b19");
}

// The saver's destruction at the end of the block writes whatever is still queued, even while it
// is held.
TEST_F(FileSaverFilesTest, TheEndWritesWhatIsStillQueued) {
    {
        platform::BackgroundFileSaver saver;
        saver.HoldForTesting();
        saver.Save(folder_ / "a.xml", "first");
        saver.Save(folder_ / "b.xml", "second");
        EXPECT_FALSE(fakes::Exists(dir_ / "a.xml"));
    }
    EXPECT_EQ(fakes::ReadText(dir_ / "a.xml"), "first");
    EXPECT_EQ(fakes::ReadText(dir_ / "b.xml"), "second");
}

TEST_F(FileSaverFilesTest, AFailedWriteIsTracedAndTheNextSavesGoOn) {
    fakes::TraceCapture traces;
    platform::BackgroundFileSaver saver;
    const std::string missing = folder_ / "missing/a.xml";
    // The background saver answers true when it queues a save, before the write happens. A failing
    // write shows up only in the trace.
    EXPECT_TRUE(saver.Save(missing, "lost"));
    saver.Save(folder_ / "b.xml", "kept");
    saver.Flush();
    EXPECT_EQ(
        traces.Lines(),
        std::vector<std::string>{"save: " + missing + " not written: No such file or directory\n"});
    EXPECT_EQ(fakes::ReadText(dir_ / "b.xml"), "kept");
}

// ImmediateFileSaver writes before returning, so its answer reflects the write's result. The
// failure writes one trace line.
TEST_F(FileSaverFilesTest, TheImmediateSaverAnswersHowTheWriteWent) {
    fakes::TraceCapture traces;
    platform::IFileSaver& saver = platform::ImmediateFileSaver::Instance();
    EXPECT_TRUE(saver.Save(folder_ / "a.xml", "bytes"));
    EXPECT_EQ(fakes::ReadText(dir_ / "a.xml"), "bytes");
    EXPECT_FALSE(saver.Save(folder_ / "missing/a.xml", "bytes"));
    EXPECT_EQ(traces.Lines().size(), 1u);
}

}  // namespace
