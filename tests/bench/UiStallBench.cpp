// The longest stall of the main window's event loop while the user works the lighting panel:
// the window runs in this process against the simulator (VHID_ROOT), in a program folder
// given as the only argument; a 1 ms timer probes the loop while a slider is dragged quickly
// through all its values and back and the effect list is stepped through every effect, one
// change per turn of the loop, as mouse moves and key presses come. Prints the longest gap
// between two probes and the time the changes took. A figure, never a verdict.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/AppConfig.h"
#include "app/Startup.h"
#include "platform/ProgramDir.h"
#include "ui/controls/ProgramControls.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SSliderBar.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/LanguageSwitch.h"
#include "uires/NamedIds.h"

namespace {

// The changes a quick drag and a stepped list make, one per call.
std::vector<std::function<void()>> UserChanges(CMainDlg& window) {
    std::vector<std::function<void()>> changes;
    auto* effects = window.FindChildByName2<kit::SComboBox>(L"cbx_color_effect");
    if (effects) {
        changes.emplace_back([effects] { effects->setCurrentIndex(5); });  // page 0
    }
    if (auto* slider = window.FindChildByName2<kit::SSliderBar>(L"bar_const_brightness_0")) {
        for (int round = 0; round < 2; ++round) {
            for (int v = slider->minimum(); v <= slider->maximum(); ++v) {
                const int value = round == 0 ? v : slider->maximum() - (v - slider->minimum());
                changes.emplace_back([slider, value] { slider->setValue(value); });
            }
        }
    }
    if (effects) {
        for (int i = 0; i < effects->GetCount(); ++i) {
            changes.emplace_back([effects, i] { effects->setCurrentIndex(i); });
        }
    }
    return changes;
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
    LoadDataFiles(dir);
    CMainDlg window;
    window.Create();
    window.InitWindow();
    if (window.IsDestroyed()) {
        std::fprintf(stderr, "no keyboard: is the simulator running in VHID_ROOT?\n");
        return 1;
    }
    window.show();

    const std::vector<std::function<void()>> changes = UserChanges(window);
    QElapsedTimer clock;
    qint64 lastProbe = 0;
    qint64 longestGap = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastProbe);
        lastProbe = now;
    });
    std::size_t next = 0;
    qint64 changesTook = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (next < changes.size()) {
            changes[next++]();
            return;
        }
        changesTook = clock.nsecsElapsed();
        driver.stop();
        probe.stop();
        QApplication::quit();
    });
    // Let the start-up settle (the window shown, the start-up reports on their way) first.
    QTimer::singleShot(500, [&] {
        clock.start();
        probe.start(1);
        driver.start(0);
    });
    QApplication::exec();
    std::printf("%zu lighting changes in %.0f ms; longest event-loop stall %.1f ms (goal <= 16)\n",
                changes.size(), changesTook / 1e6, longestGap / 1e6);
    return 0;
}
