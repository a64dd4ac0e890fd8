#include "KeyDlgHarness.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include "TempVhidRoot.h"
#include "ui/keydlg/MacroDialogIds.h"

std::vector<kit::NamedIdTable::Entry> DialogIds() {
    using namespace macro_ids;
    return {{L"_name_start", 0xFFFF},
            {L"btnCancel", kBtnCancel},
            {L"btnDelete", kBtnDelete},
            {L"btnMin", kBtnMin},
            {L"btnOK", kBtnOK},
            {L"btnRestore", kBtnRestore},
            {L"chk_macro_fixed_delay", kChkFixedDelay},
            {L"chk_macro_no_delay", kChkNoDelay},
            {L"chk_macro_realy_delay", kChkRecordedDelay},
            {L"chk_macro_record", kChkRecord},
            {L"chk_single_record", kChkSingleRecord},
            {L"cmb_function_keys", kCmbFunctionKeys},
            {L"cmb_media_keys", kCmbMediaKeys},
            {L"edit_macro_delay_time", kEditDelayTime},
            {L"edit_macro_repeat_times", kEditRepeatTimes},
            {L"edit_single_key", kEditSingleKey},
            {L"groupAdd", kGroupAdd},
            {L"groupDel", kGroupDel},
            {L"item_clear", kItemClear},
            {L"item_delete", kItemDelete},
            {L"item_down", kItemDown},
            {L"item_up", kItemUp},
            {L"key_info", kKeyInfo},
            {L"macro_group", kMacroGroup},
            {L"macro_play_mode", kPlayMode},
            {L"tab_macro_mode_selection", kTabModeSelection},
            {L"text_recording_keys", kTextRecordingKeys}};
}

void AddDialogLayout(GalleryFolder& folder) {
    QFile layout(QStringLiteral(VHK_KEYDLG_LAYOUT));
    layout.open(QIODevice::ReadOnly);
    folder.AddResource("layout", "macro", "layout/macro.xml", layout.readAll().toStdString());
}

KeyDlgHarness::KeyDlgHarness() : peer(TempFilterSocketPath()) {
    AddDialogLayout(folder);
    app = MakeGalleryApp(folder);
    app->NamedIds().Set(DialogIds());
    library.Load((folder.ProgramDir() + "/macro.xml").toStdWString());
    config.functionKeys = {{L"Volume up", 0xC00E9, L"", L""}, {L"Mute", 0xC00E2, L"", L""}};
    config.combinationKeys = {{L"Copy", {{0xE0, 10}, {0x06, 0}}}, {L"Empty", {}}};
    channel.Device().Open();
}

KeyDlgHarness::~KeyDlgHarness() {
    dialog_.reset();
    channel.StopMonitor();
}

OpenDialog& KeyDlgHarness::Open() {
    dialog_ = std::make_unique<OpenDialog>(nullptr, &keys, library, channel, config, clock);
    dialog_->Create();
    dialog_->OnInitDialog();
    dialog_->show();
    return *dialog_;
}

void KeyDlgHarness::Command(const wchar_t* name) {
    kit::Control* control = dialog_->FindChildByName(name);
    QVERIFY2(control, "no such control");
    kit::Event event = control->MakeEvent(kit::EventKind::Command);
    control->FireEvent(event);
}

bool KeyDlgHarness::Key(uint32_t code, bool pressed) {
    const std::array<uint8_t, 4> record{
        static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8 & 0xFF),
        static_cast<uint8_t>(code >> 16 & 0xFF), static_cast<uint8_t>(pressed ? 1 : 0)};
    if (!peer.WaitForPendingKey() || !peer.SendKey(record)) {
        return false;
    }
    // The monitor thread asks for the next key only once the observer has posted this one.
    if (!peer.WaitForPendingKey()) {
        return false;
    }
    QCoreApplication::sendPostedEvents(dialog_.get());
    return true;
}

std::string KeyDlgHarness::SavedLibrary() const {
    QFile file(folder.ProgramDir() + "/macro.xml");
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

std::size_t KeyDlgHarness::RequestCount(uint32_t code) const {
    std::size_t count = 0;
    for (const auto& request : peer.Requests()) {
        count += request.code == code ? 1 : 0;
    }
    return count;
}
