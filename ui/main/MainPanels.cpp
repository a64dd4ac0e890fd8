#include "ui/main/MainPanels.h"

#include "lighting/LedEffectTable.h"
#include "lighting/SideLightTable.h"
#include "ui/controls/CoordButtonImage.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/KeyMarks.h"

namespace {

// The main window as the panels see it.
class WindowShell final : public IMainWindowShell {
public:
    explicit WindowShell(CMainDlg& window) : window_(window) {}

    void MarkAssignedKeys() override { window_.MarkAssignedKeys(); }
    void ClearKeyMarks() override {
        if (CoordButtonImage* picture = window_.KeyboardPicture()) {
            ::ClearKeyMarks(*picture);
        }
    }
    void DestroyWindow() override { window_.DestroyWindow(); }
    void PostClose() override { window_.OnCommand(CMainDlg::kCommandClose); }

private:
    CMainDlg& window_;
};

}  // namespace

MainPanels::MainPanels(MainWindowContext& context)
    : context_(context),
      effects_(LedEffectTable::Instance()),
      shell_(std::make_unique<WindowShell>(context.window)),
      warnings_(context.window),
      keyboard_(AppConfig::instance(), context.keyboard, context.lighting, context.keyboardWriter),
      keyActions_(context.filterChannel, context.engine),
      delayedReport_(context.delayedTasks, context.lighting, context.keyboardWriter),
      panel_(effects_, SideLightTable::Instance(), keyboard_),
      status_(AppConfig::instance(), keyboard_, panel_, keyActions_, *shell_, warnings_),
      reset_({MacroLibrary::Instance(), KeyRecordTable::Instance(), effects_,
              SideLightTable::Instance()},
             keyboard_, panel_, status_, keyActions_, *shell_, warnings_) {}

MainPanels::~MainPanels() = default;

void MainPanels::FindControls(kit::SHostWnd& window) {
    panel_.FindControls(window);
    status_.FindControls(window);
}

bool MainPanels::Connect() {
    return status_.OpenAtStart();
}

void MainPanels::Start() {
    // The lists start without a selection, so both are saved and sent once here.
    panel_.ShowEffect(true);
    panel_.ShowSideLight(true);
    // Timed from when the start-up lighting has gone out, as it was when this thread sent it:
    // the writer reaches this after those reports and hands it back to this thread.
    const int32_t effect = effects_.current();
    context_.keyboardWriter.Post([this, effect, poster = context_.window.Poster()] {
        poster.Post([this, effect] { delayedReport_.Post(effect, kDelayedEffectReportMs); });
    });
}

bool MainPanels::OnEvent(kit::Event& event) {
    if (event.kind == kit::EventKind::LanguageChanged) {
        // The label's text is put together from translated pieces, so it is built again.
        status_.ShowFirmwareVersion();
        return false;
    }
    if (event.kind == kit::EventKind::Command && event.name == L"btn_restore_factory") {
        reset_.RestoreFactory();
        return true;
    }
    return panel_.HandleEvent(event);
}

bool MainPanels::OnCommand(int id) {
    if (id != DeviceStatus::kCommandFirmwareCheck) {
        return false;
    }
    status_.OnCommand(id);
    return true;
}

void MainPanels::OnDeviceChange(platform::DeviceChange change, const std::wstring& path) {
    status_.OnDeviceChange(change == platform::DeviceChange::kArrival
                               ? DeviceStatus::kDeviceArrival
                               : DeviceStatus::kDeviceRemoveComplete,
                           path);
}
