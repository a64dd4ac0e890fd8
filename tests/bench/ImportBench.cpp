// Importing macro groups in the key function dialog: a file of 8,000 groups all named "x" (the
// case whose names took 227 s to make unique), imported twice, the second time into a library
// that already holds those 8,000 names, and a file just below the 4 MB limit. The dialog runs
// offscreen in this process over a fake filter driver, its library saved on a thread of its own
// as the program saves it; a 1 ms timer probes the event loop from the click to the groups in
// the list. Prints, per import, the time to the groups in the list and the longest gap between
// two probes. A figure, never a verdict.
#include <QApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "EventLoopProbe.h"
#include "KeyDlgHarness.h"
#include "keymap/MacroTransfer.h"
#include "platform/FileSaver.h"
#include "ui/keydlg/MacroGroupFiles.h"

namespace {

std::vector<MacroGroup> Groups(std::size_t count, const std::wstring& name, bool numbered) {
    std::vector<MacroGroup> groups;
    groups.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        MacroGroup group{numbered ? name + std::to_wstring(i) : name, {}};
        group.AppendStep({0x70004, 1, 10, L"A"});
        group.AppendStep({0x70004, 0, 10, L"A"});
        groups.push_back(std::move(group));
    }
    return groups;
}

// Clicks Import on `path` and turns the event loop until the groups are in; prints the figures.
void MeasureImport(KeyDlgHarness& harness, const char* name, const QString& path) {
    MacroGroupFiles::SetFileChoiceForTesting([path](bool) { return path; });
    const int32_t before = harness.library.GroupCount();
    EventLoopProbe probe;
    probe.Start();
    harness.Command(L"groupImport");
    while (harness.Dialog().Importing()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const qint64 took = probe.Elapsed();
    // The last stretch, up to the groups in the list, counts as a stall too.
    probe.Stop(took);
    std::printf(
        "%s: %d groups in %.1f ms; longest event-loop stall %.1f ms (goal: well under "
        "1 s in all, stalls of a few tens of ms at most)\n",
        name, harness.library.GroupCount() - before, took / 1e6, probe.LongestGap() / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication qt(argc, argv);
    KeyDlgHarness harness;
    platform::BackgroundFileSaver saver;
    harness.library.SaveThrough(saver);
    harness.Open();

    const QString sameNames = harness.folder.ProgramDir() + "/same-names.xml";
    keymap::ExportMacroGroups(Groups(8000, L"x", false), sameNames.toStdWString());
    MeasureImport(harness, "8,000 groups named \"x\"", sameNames);
    MeasureImport(harness, "the same again, beside 8,000 taken names", sameNames);

    // As many groups as fit below the limit, each of a name of its own.
    const QString largest = harness.folder.ProgramDir() + "/largest.xml";
    std::size_t count = 8000;
    for (;; count += 2000) {
        keymap::ExportMacroGroups(Groups(count, L"group ", true), largest.toStdWString());
        if (QFileInfo(largest).size() > static_cast<qint64>(keymap::kMaxImportBytes)) {
            break;
        }
    }
    keymap::ExportMacroGroups(Groups(count - 2000, L"group ", true), largest.toStdWString());
    MeasureImport(harness, "a file just below 4 MB", largest);
    harness.Close();
    saver.Flush();
    harness.library.SaveThrough(platform::ImmediateFileSaver::Instance());
    return 0;
}
