// The longest stall of the main window's event loop while the user works the lighting panel:
// the window runs in this process against the simulator (VHID_ROOT), in a program folder
// given as the only argument; a 1 ms timer probes the loop while a slider is dragged quickly
// through all its values and back and the effect list is stepped through every effect, one
// change per turn of the loop, as mouse moves and key presses come; then the side light's
// level is dragged the same way. Every change saves a data file (a side light change two), as
// the program does. Prints, per phase, the longest gap between two probes and the time the
// changes took. A figure, never a verdict.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "EventLoopProbe.h"
#include "config/AppConfig.h"
#include "platform/ProgramDir.h"
#include "profiles/BackgroundDataSaves.h"
#include "profiles/DataFiles.h"
#include "ui/controls/ProgramControls.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SSliderBar.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/LanguageSwitch.h"
#include "uires/NamedIds.h"

namespace {

using Changes = std::vector<std::function<void()>>;

// A quick drag through all the slider's values and back, one value per call.
void AddDrag(Changes& changes, kit::SSliderBar& slider) {
    for (int round = 0; round < 2; ++round) {
        for (int v = slider.minimum(); v <= slider.maximum(); ++v) {
            const int value = round == 0 ? v : slider.maximum() - (v - slider.minimum());
            changes.emplace_back([&slider, value] { slider.setValue(value); });
        }
    }
}

// The changes a quick drag and a stepped list make on the effect page, one per call.
Changes EffectChanges(CMainDlg& window) {
    std::vector<std::function<void()>> changes;
    auto* effects = window.FindChildByName2<kit::SComboBox>(L"cbx_color_effect");
    if (effects) {
        changes.emplace_back([effects] { effects->setCurrentIndex(5); });  // page 0
    }
    if (auto* slider = window.FindChildByName2<kit::SSliderBar>(L"bar_const_brightness_0")) {
        AddDrag(changes, *slider);
    }
    if (effects) {
        for (int i = 0; i < effects->GetCount(); ++i) {
            changes.emplace_back([effects, i] { effects->setCurrentIndex(i); });
        }
    }
    return changes;
}

// The side light's level dragged the same way: each value saves the selection and the level.
Changes SideChanges(CMainDlg& window) {
    Changes changes;
    if (auto* slider = window.FindChildByName2<kit::SSliderBar>(L"bar_side_brightness")) {
        AddDrag(changes, *slider);
    }
    return changes;
}

// Runs the changes one per turn of the event loop while a 1 ms timer probes the loop, then
// prints the figures of the phase.
void MeasurePhase(const char* name, const Changes& changes) {
    EventLoopProbe probe;
    std::size_t next = 0;
    qint64 changesTook = 0;
    QEventLoop loop;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (next < changes.size()) {
            changes[next++]();
            return;
        }
        changesTook = probe.Elapsed();
        probe.Stop(changesTook);
        driver.stop();
        loop.quit();
    });
    probe.Start();
    driver.start(0);
    loop.exec();
    std::printf("%s: %zu changes in %.1f ms; longest event-loop stall %.1f ms (goal <= 16)\n", name,
                changes.size(), changesTook / 1e6, probe.LongestGap() / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_stall_bench <program folder>\n");
        return 2;
    }
    QApplication qt(argc, argv);
    const std::string folder = argv[1];
    const std::wstring dir(folder.begin(), folder.end());
    platform::SetProgramDirectoryForTesting(dir);
    kit::SApplication app(dir + L"/uires");
    app.NamedIds().Set(uires::NamedIds());
    app.LoadUiDef(L"uidef:xml_init");
    AppConfig::instance().load(dir + L"/config.xml");
    InstallLanguage(app, Language::English);
    RegisterProgramControls(app.Factory());
    BackgroundDataSaves saves;
    LoadDataFiles(dir);
    CMainDlg window;
    window.Create();
    window.InitWindow();
    if (window.IsDestroyed()) {
        std::fprintf(stderr, "no keyboard: is the simulator running in VHID_ROOT?\n");
        return 1;
    }
    window.show();

    // Let the start-up settle (the window shown, the start-up reports on their way) first.
    QTimer::singleShot(500, [&window] {
        MeasurePhase("lighting effects", EffectChanges(window));
        MeasurePhase("side light", SideChanges(window));
        QApplication::quit();
    });
    QApplication::exec();
    return 0;
}
