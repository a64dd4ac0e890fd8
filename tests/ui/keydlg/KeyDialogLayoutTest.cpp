// The key function dialog on the shipped layout: each of its four pages opens in both languages,
// and the focus frame stands out on its skins. With VHK_SCREENSHOT_DIR set, each page is also
// saved there as a picture.
#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "ScreenPicture.h"
#include "TestMain.h"
#include "config/AppConfig.h"
#include "engine/Clock.h"
#include "engine/FilterChannel.h"
#include "keymap/MacroLibrary.h"
#include "platform/ProgramDir.h"
#include "ui/controls/ProgramControls.h"
#include "ui/controls/STabCtrl2.h"
#include "ui/keydlg/MacroRecordDlg.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/STabCtrl.h"
#include "ui/main/LanguageSwitch.h"
#include "uires/NamedIds.h"

namespace {

// Makes OnInitDialog callable from the test, so a page can be built and initialised without a
// modal run.
class ShownDialog : public MacroRecordDlg {
public:
    using MacroRecordDlg::MacroRecordDlg;
    using MacroRecordDlg::OnInitDialog;
};

// How far apart two colours stand to the eye: the ratio of their relative luminances, from 1
// (the same) to 21 (black on white); 3 is what a focus frame needs against what it replaces.
double Contrast(QRgb a, QRgb b) {
    // Relative luminance: each channel is linearised and then weighted, with green counting most;
    // white comes to 1 and black to 0.
    const auto luminance = [](QRgb rgb) {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            // Low values lie on the straight part of the curve, the rest on the power curve; 128
            // gives c ≈ 0.502 and then ((0.557)/1.055)^2.4 ≈ 0.216.
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
               0.0722 * channel(qBlue(rgb));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 on both sides keeps black finite, and max over min makes the order of the two
    // colours irrelevant; white on black gives 1.05/0.05 = 21, and white on grey 128 gives
    // 1.05/0.266 ≈ 3.9.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast between the pixels of two pictures of one size, over those that differ.
double StrongestChange(const QImage& before, const QImage& after) {
    // Pixels that are equal give exactly 1, so starting at 1 means identical pictures report 1 and
    // unchanged pixels never raise the result.
    double strongest = 1.0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            // Every pixel index comes from `before`, so `after` must be at least as large; the
            // caller compares the two sizes first.
            strongest = std::max(strongest, Contrast(before.pixel(x, y), after.pixel(x, y)));
        }
    }
    return strongest;
}

}  // namespace

class KeyDialogLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // isValid is false when the temporary folder could not be made, and then the program
        // directory would point nowhere.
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
        // Group 1 is chosen, so the macro page opens on the filled group and not on the empty
        // "Combo 1".
        library_.group = 1;
        library_.skcode = 0x7002C;
        library_.media = 0;
        library_.function = 0;
    }
    // The focus frame stands out on every skin, the ones filled with the accent colour too.
    void theFocusFrameStandsOutOnEverySkin_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("name");
        QTest::newRow("the cyan OK button") << "LAYOUT:macro"
                                            << "btnOK";
        QTest::newRow("a dark button") << "LAYOUT:macro"
                                       << "btnCancel";
        QTest::newRow("the chosen segment") << "LAYOUT:XML_MAINWND"
                                            << "radio_direction_left_0";
        QTest::newRow("a segment not chosen") << "LAYOUT:XML_MAINWND"
                                              << "radio_direction_right_0";
    }
    void theFocusFrameStandsOutOnEverySkin() {
        QFETCH(QString, layout);
        QFETCH(QString, name);
        kit::SHostWnd host(layout.toStdWString());
        QVERIFY(host.Create());
        kit::Control* control = host.FindChildByName(name.toStdWString());
        QVERIFY(control);
        QWidget& widget = control->Widget();
        // Only the row whose name contains "left" is checked first, so the two segment rows cover
        // a chosen and an unchosen look.
        if (auto* segment = dynamic_cast<QAbstractButton*>(&widget);
            segment && name.contains("left")) {
            segment->setChecked(true);
        }
        // The segments lie on one of the effect pages.
        if (auto* pages = host.FindChildByName2<kit::STabCtrl>(L"tab_color_effect")) {
            // Stops at the first page that makes the widget visible; on a layout without
            // tab_color_effect the lookup gives null and no page is changed.
            for (int page = 0; page < pages->GetItemCount() && !widget.isVisibleTo(&host); ++page) {
                pages->SetCurSel(page);
            }
        }
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // Qt styles draw the focus frame only after keyboard navigation; this marks the window as
        // if the user had used Tab.
        host.setAttribute(Qt::WA_KeyboardFocusChange);
        // Both grabs are converted to one format, so pixel() compares like with like.
        const QImage plain = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        widget.setFocus(Qt::TabFocusReason);
        QVERIFY(widget.hasFocus());
        const QImage focused = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(focused.size(), plain.size());
        const double contrast = StrongestChange(plain, focused);
        QVERIFY2(contrast >= 3.0, qPrintable(QString("contrast %1").arg(contrast)));
    }

    void cleanupTestCase() {
        // The application is torn down before the program directory is cleared, the reverse of the
        // setup order.
        app_.reset();
        platform::SetProgramDirectoryForTesting({});
    }

    void everyPageInBothLanguages_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("page");
        // Two languages times four pages make eight rows, named for example "cn page 2".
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
        // type chooses the page the dialog opens on, and the tab selection is then compared
        // against it.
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
        // When the variable is unset or empty, the picture is only checked to be non-null.
        const QString folder = qEnvironmentVariable("VHK_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            // The two-argument arg fills %1 and %2 and the next fills %3, giving for example
            // keydlg-en-page0.png.
            QVERIFY(picture.save(QString("%1/keydlg-%2-page%3.png")
                                     .arg(folder, language == 0 ? "en" : "cn")
                                     .arg(page)));
        }
    }

    // The four functions are a page tab list whose tabs a screen reader names, in the language
    // shown, also after a switch while the dialog is open.
    void theFunctionPagesAreNamedTabs_data() {
        QTest::addColumn<int>("created");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QStringList>("names");
        const QStringList english{"Macro", "Single key", "Media key", "Function key"};
        const QStringList chinese{"宏", "单键", "媒体键", "功能键"};
        QTest::newRow("en") << 0 << 0 << english;
        QTest::newRow("cn") << 1 << 1 << chinese;
        // The dialog is created in English and switched to Chinese while it is open, so the tab
        // names must follow the switch.
        QTest::newRow("en, then cn") << 0 << 1 << chinese;
    }
    void theFunctionPagesAreNamedTabs() {
        QFETCH(int, created);
        QFETCH(int, shown);
        QFETCH(QStringList, names);
        const auto language = [](int code) {
            return code == 0 ? Language::English : Language::Chinese;
        };
        QVERIFY(InstallLanguage(*app_, language(created)));
        MacroRecordDlg dialog(nullptr, &keys_, library_, channel_, config_, SteadyClock());
        QVERIFY(dialog.Create());
        // SwitchLanguage runs only when the two languages differ; otherwise the dialog keeps the
        // language it was created in.
        if (shown != created) {
            QVERIFY(SwitchLanguage(*app_, dialog, language(shown)));
        }
        auto* tabs = dialog.FindChildByName2<STabCtrl2>(L"tab_macro_mode_selection");
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(tabs->TabBar());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        // Qt's tab bar also lists its scroll buttons, hidden here.
        QVERIFY(list->childCount() >= 4);
        for (int i = 0; i < list->childCount(); ++i) {
            // The first names.size() children must be page tabs and every later child must not be,
            // so an extra or missing tab fails.
            QCOMPARE(list->child(i)->role() == QAccessible::PageTab, i < names.size());
        }
        for (int i = 0; i < names.size(); ++i) {
            QAccessibleInterface* tab = list->child(i);
            QCOMPARE(tab->text(QAccessible::Name), names[i]);
        }
    }

private:
    QTemporaryDir program_;
    std::unique_ptr<kit::SApplication> app_;
    AppConfig config_;
    MacroLibrary library_;
    FilterChannel channel_;
    // Only key code 58 has a name here.
    MacroRecordDlg::KeyNames keys_{{58, L"F1"}};
};

// Defines a static registration object, so the test class is known to the runner without further
// code.
static RegisterTest<KeyDialogLayoutTest> registered;
#include "KeyDialogLayoutTest.moc"
