// The shipped layout of the key function dialog: every control the dialog relies on, with its
// id and kind, on each of the four pages in both languages. With VHK_SCREENSHOT_DIR set, each
// page is also saved there as a picture.
#include <QDir>
#include <QTest>

#include "TestMain.h"
#include "app/AppConfig.h"
#include "engine/Clock.h"
#include "engine/FilterChannel.h"
#include "keymap/MacroLibrary.h"
#include "platform/ProgramDir.h"
#include "ui/controls/ProgramControls.h"
#include "ui/controls/STabCtrl2.h"
#include "ui/keydlg/MacroDialogIds.h"
#include "ui/keydlg/MacroRecordDlg.h"
#include "ui/kit/SApplication.h"
#include "ui/main/LanguageSwitch.h"
#include "uires/NamedIds.h"

namespace {

struct Expected {
    const wchar_t* name;
    int id;
    const wchar_t* kind;
};

// "any checkable" and "button" are checked by the class every such control has.
const Expected kControls[] = {
    {L"tab_macro_mode_selection", macro_ids::kTabModeSelection, L"tabctrl2"},
    {L"macro_group", macro_ids::kMacroGroup, L"listview"},
    {L"key_info", macro_ids::kKeyInfo, L"mclistview"},
    {L"text_recording_keys", macro_ids::kTextRecordingKeys, L"text"},
    {L"edit_macro_repeat_times", macro_ids::kEditRepeatTimes, L"edit"},
    {L"edit_macro_delay_time", macro_ids::kEditDelayTime, L"edit"},
    {L"chk_macro_realy_delay", macro_ids::kChkRecordedDelay, L"check|radio"},
    {L"chk_macro_fixed_delay", macro_ids::kChkFixedDelay, L"check|radio"},
    {L"chk_macro_no_delay", macro_ids::kChkNoDelay, L"check|radio"},
    {L"chk_macro_record", macro_ids::kChkRecord, L"checkex"},
    {L"macro_play_mode", macro_ids::kPlayMode, L"combobox"},
    {L"chk_single_record", macro_ids::kChkSingleRecord, L"checkex"},
    {L"edit_single_key", macro_ids::kEditSingleKey, L"text"},
    {L"cmb_media_keys", macro_ids::kCmbMediaKeys, L"combobox"},
    {L"cmb_function_keys", macro_ids::kCmbFunctionKeys, L"combobox"},
    {L"btnOK", macro_ids::kBtnOK, L"button"},
    {L"btnDelete", macro_ids::kBtnDelete, L"button"},
    {L"btnCancel", macro_ids::kBtnCancel, L"button"},
    {L"btnMin", macro_ids::kBtnMin, L"button"},
    {L"btnRestore", macro_ids::kBtnRestore, L"button"},
    {L"groupAdd", macro_ids::kGroupAdd, L"button"},
    {L"groupDel", macro_ids::kGroupDel, L"button"},
    {L"item_up", macro_ids::kItemUp, L"button"},
    {L"item_down", macro_ids::kItemDown, L"button"},
    {L"item_delete", macro_ids::kItemDelete, L"button"},
    {L"item_clear", macro_ids::kItemClear, L"button"},
};

bool IsOfKind(const kit::Control& control, std::wstring_view kinds) {
    while (!kinds.empty()) {
        const auto bar = kinds.find(L'|');
        if (control.IsClass(kinds.substr(0, bar))) {
            return true;
        }
        kinds = bar == std::wstring_view::npos ? std::wstring_view() : kinds.substr(bar + 1);
    }
    return false;
}

class ShownDialog : public MacroRecordDlg {
public:
    using MacroRecordDlg::MacroRecordDlg;
    using MacroRecordDlg::OnInitDialog;
};

}  // namespace

class KeyDialogLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(program_.isValid());
        platform::SetProgramDirectoryForTesting(program_.path().toStdWString());
        app_ = std::make_unique<kit::SApplication>(QStringLiteral(VHK_UIRES_DIR).toStdWString());
        app_->NamedIds().Set(uires::NamedIds());
        QVERIFY(app_->LoadUiDef(L"uidef:xml_init"));
        app_->GetTimeline().SetAutomatic(false);
        RegisterProgramControls(app_->Factory());
        config_.load(QStringLiteral(VHK_SHIPPED_CONFIG).toStdWString());
        library_.Load((program_.path() + "/macro.xml").toStdWString());
        library_.AddGroup();
        library_.AddGroup();
        library_.RenameGroup(0, L"Combo 1");
        library_.RenameGroup(1, L"Greeting");
        *library_.GetGroup(1) = {L"Greeting",
                                 {{0x700E1, 1, 12, L"Left Shift"},
                                  {0x7000B, 1, 85, L"H"},
                                  {0x7000B, 0, 40, L"H"},
                                  {0x700E1, 0, 60, L"Left Shift"},
                                  {0x70008, 1, 90, L"E"},
                                  {0x70008, 0, 0, L"E"}}};
        library_.group = 1;
        library_.skcode = 0x7002C;
        library_.media = 0;
        library_.function = 0;
    }
    void cleanupTestCase() {
        app_.reset();
        platform::SetProgramDirectoryForTesting({});
    }

    void everyPageInBothLanguages_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("page");
        for (int language : {0, 1}) {
            for (int page = 0; page < 4; ++page) {
                QTest::addRow("%s page %d", language == 0 ? "en" : "cn", page) << language << page;
            }
        }
    }
    void everyPageInBothLanguages() {
        QFETCH(int, language);
        QFETCH(int, page);
        QVERIFY(InstallLanguage(*app_, language == 0 ? Language::English : Language::Chinese));
        library_.type = page;
        ShownDialog dialog(nullptr, &keys_, library_, channel_, config_, SteadyClock());
        QVERIFY(dialog.Create());
        dialog.OnInitDialog();
        for (const Expected& expected : kControls) {
            kit::Control* control = dialog.FindChildByName(expected.name);
            QVERIFY2(control, qPrintable(QString::fromWCharArray(expected.name)));
            QCOMPARE(control->GetID(), expected.id);
            QVERIFY2(IsOfKind(*control, expected.kind),
                     qPrintable(QString::fromWCharArray(expected.name)));
        }
        auto* tabs = dialog.FindChildByName2<STabCtrl2>(L"tab_macro_mode_selection");
        QCOMPARE(tabs->GetCurSel(), page);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage picture = dialog.grab().toImage();
        QVERIFY(!picture.isNull());
        const QString folder = qEnvironmentVariable("VHK_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QVERIFY(picture.save(QString("%1/keydlg-%2-page%3.png")
                                     .arg(folder, language == 0 ? "en" : "cn")
                                     .arg(page)));
        }
    }

private:
    QTemporaryDir program_;
    std::unique_ptr<kit::SApplication> app_;
    AppConfig config_;
    MacroLibrary library_;
    FilterChannel channel_;
    MacroRecordDlg::KeyNames keys_{{58, L"F1"}};
};

static RegisterTest<KeyDialogLayoutTest> registered;
#include "KeyDialogLayoutTest.moc"
