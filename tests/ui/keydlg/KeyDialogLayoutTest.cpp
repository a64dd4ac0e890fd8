// The key function dialog on the shipped layout: each of its four pages opens in both languages.
// With VHK_SCREENSHOT_DIR set, each page is also saved there as a picture.
#include <QDir>
#include <QTest>

#include "ScreenPicture.h"
#include "TestMain.h"
#include "app/AppConfig.h"
#include "engine/Clock.h"
#include "engine/FilterChannel.h"
#include "keymap/MacroLibrary.h"
#include "platform/ProgramDir.h"
#include "ui/controls/ProgramControls.h"
#include "ui/controls/STabCtrl2.h"
#include "ui/keydlg/MacroRecordDlg.h"
#include "ui/kit/SApplication.h"
#include "ui/main/LanguageSwitch.h"
#include "uires/NamedIds.h"

namespace {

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
        auto* tabs = dialog.FindChildByName2<STabCtrl2>(L"tab_macro_mode_selection");
        QCOMPARE(tabs->GetCurSel(), page);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage picture = ScreenPicture(dialog);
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
