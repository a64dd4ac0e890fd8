/*
 * Tests the lighting panel against the real LightingPanel, LightingCommands and tables through
 * PanelFixture. Each test builds its own fixture and calls StartPanels, so every case begins from
 * the default tables with empty logs and reports. The main test replays each PanelCases row as
 * user actions on the controls. It then checks the reports sent, the pacing between them, and the
 * slot and side level kept in memory and in both XML files. The other tests cover the page each
 * effect shows, how the radios and sliders reflect a slot, the slider ranges, the side caption's
 * language and a list whose changes send nothing.
 */
#include <QTest>

#include <algorithm>

#include <iterator>
#include <optional>
#include <vector>

#include <pugixml.hpp>

#include "PanelCases.h"
#include "PanelFixture.h"
#include "TestMain.h"
#include "ui/kit/SCheckBox.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SSliderBar.h"
#include "ui/kit/STabCtrl.h"

namespace {}  // namespace

class LightingPanelTest : public QObject {
    Q_OBJECT

private slots:
    void effectPages() {
        // Effects 0 to 21 map to tab pages; the control name suffixes _0 to _3 used elsewhere
        // match these page numbers, for example effect 21 uses the _3 loader radios and speed bar.
        const int pages[22] = {2, 2, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3};
        for (int effect = 0; effect < 22; ++effect) {
            QCOMPARE(EffectPage(effect), pages[effect]);
        }
        // Both neighbours of the valid range give -1.
        QCOMPARE(EffectPage(-1), -1);
        QCOMPARE(EffectPage(22), -1);
    }

    // Each row gets a fresh fixture, so a row's reports never include another row's.
    void userActionsSendPacedReportsAndSave() {
        for (const PanelCase& row : PanelCases()) {
            PanelFixture fixture;
            fixture.StartPanels();
            int64_t last = fixture.clock.NowMs();  // when the last report before them ended
            for (const UserAction& action : row.actions) {
                Perform(*fixture.host, action);
            }
            std::vector<std::vector<uint8_t>> sent;
            for (const SentReport& report : fixture.Reports()) {
                sent.push_back(report.bytes);
            }
            QVERIFY2(sent == row.reports, row.name);
            for (const SentReport& report : fixture.Reports()) {
                // The first report is measured against the time before the actions, so even it
                // must wait at least kPacingMs after what StartPanels sent.
                QVERIFY2(report.atMs - last >= LightingCommands::kPacingMs, row.name);
                last = report.atMs;
            }
            QVERIFY2(fixture.effects.slot(row.effect) == row.slot, row.name);
            // SavedEffect gives nullopt when the file's selection is not row.effect, so a wrong
            // saved selection fails here too.
            QVERIFY2(SavedEffect(fixture.ReadFile("ledeffect.xml"), row.effect) == row.slot,
                     row.name);
            QVERIFY2(SavedSideLevel(fixture.ReadFile("sidemodel.xml"), row.side) == row.sideLevel,
                     row.name);
        }
    }

    void showEffectShowsThePageAndSendsNothing() {
        PanelFixture fixture;
        fixture.StartPanels();
        // Effect 10 is on page 1; the slot's brightness 3 and speed 1 must reach that page's
        // sliders.
        fixture.effects.setSlot(10, {3, 1, 0, 0});
        fixture.effects.setCurrent(10);
        fixture.Forget();
        fixture.panel.ShowEffect(false);
        QCOMPARE(fixture.Find<kit::STabCtrl>(L"tab_color_effect")->GetCurSel(), 1);
        QCOMPARE(fixture.Find<kit::SSliderBar>(L"bar_const_brightness_1")->GetValue(), 3);
        QCOMPARE(fixture.Find<kit::SSliderBar>(L"bar_general_speed_1")->GetValue(), 1);
        QVERIFY(fixture.Reports().empty());
        // An effect no slot stands for shows nothing and sends nothing, even when reselected.
        fixture.effects.setCurrent(25);
        fixture.panel.ShowEffect(true);
        QVERIFY(fixture.Reports().empty());
        // The effect combo box keeps index 0 rather than following the unknown effect.
        QCOMPARE(fixture.Find<kit::SComboBox>(L"cbx_color_effect")->GetCurSel(), 0);
    }

    // The page's radios show the slot's direction or origin, so a slider moved next changes
    // only its own byte. A right origin radio already shows what the slot holds and stays.
    void radiosShowTheSlot() {
        // clickedBefore checks a radio first, so each row proves ShowEffect sets or clears it from
        // the slot instead of leaving the user's last click.
        const struct {
            const char* name;
            int effect;
            EffectSlot slot;
            const wchar_t* clickedBefore;
            std::vector<const wchar_t*> checked;
        } rows[] = {
            {"direction left",
             5,
             {5, 2, 0, 0},
             L"radio_direction_right_0",
             {L"radio_direction_left_0"}},
            {"direction right", 6, {5, 2, 1, 0}, nullptr, {L"radio_direction_right_0"}},
            {"no direction", 7, {5, 2, 0xFF, 0}, L"radio_direction_left_0", {}},
            {"origin left", 21, {5, 2, 0, 1}, L"radio_loader_center_3", {L"radio_loader_left_3"}},
            {"origin centre", 21, {5, 2, 0, 2}, nullptr, {L"radio_loader_center_3"}},
            {"origin right", 21, {5, 2, 0, 1}, L"radio_loader_right_3", {L"radio_loader_right_3"}},
        };
        // Every radio of both pages is checked in every row: exactly those listed must be on, so
        // the 0xFF direction row expects both direction radios off.
        const wchar_t* radios[] = {L"radio_direction_left_0", L"radio_direction_right_0",
                                   L"radio_loader_left_3", L"radio_loader_center_3",
                                   L"radio_loader_right_3"};
        for (const auto& row : rows) {
            PanelFixture fixture;
            fixture.StartPanels();
            if (row.clickedBefore) {
                fixture.Find<kit::SRadioBox>(row.clickedBefore)->SetCheck(true);
            }
            fixture.effects.setSlot(row.effect, row.slot);
            fixture.effects.setCurrent(row.effect);
            fixture.panel.ShowEffect(false);
            for (const wchar_t* radio : radios) {
                const bool expected =
                    std::find(row.checked.begin(), row.checked.end(), radio) != row.checked.end();
                QVERIFY2(
                    fixture.Find<kit::SRadioBox>(radio)->isChecked() == expected,
                    qPrintable(QString("%1: %2").arg(row.name, QString::fromWCharArray(radio))));
            }
            // Reading the controls straight back must leave the slot unchanged, including the 0xFF
            // direction and the origin selection 1 shown by the right radio.
            fixture.panel.ReadEffectControls();
            QVERIFY2(fixture.effects.slot(row.effect) == row.slot, row.name);
        }
    }

    void slidersKeepTheTablesRanges() {
        PanelFixture fixture;
        fixture.StartPanels();
        // Brightness pages go to 5, speed bars to 2 and the side bar to 7; setting a value past
        // the maximum is kept to it, as the side-level case in PanelCases relies on.
        const struct {
            const wchar_t* name;
            int maximum;
        } sliders[] = {{L"bar_side_brightness", 7},    {L"bar_general_speed_0", 2},
                       {L"bar_general_speed_1", 2},    {L"bar_general_speed_3", 2},
                       {L"bar_const_brightness_0", 5}, {L"bar_const_brightness_1", 5},
                       {L"bar_const_brightness_2", 5}, {L"bar_const_brightness_3", 5}};
        for (const auto& slider : sliders) {
            auto* bar = fixture.Find<kit::SSliderBar>(slider.name);
            QCOMPARE(bar->minimum(), 0);
            QCOMPARE(bar->maximum(), slider.maximum);
        }
    }

    void sideCaptionFollowsTheModeInBothLanguages() {
        PanelFixture fixture;
        fixture.StartPanels();
        auto* caption = fixture.Find<kit::SWindow>(L"text_side_brightness");
        // Modes 0 and 2 label the side slider as speed, and modes 3 and 11 as brightness.
        const struct {
            int mode;
            const wchar_t* english;
            const char* chinese;
        } modes[] = {{0, L"Speed", "速度"},
                     {2, L"Speed", "速度"},
                     {3, L"Brightness", "亮度"},
                     {11, L"Brightness", "亮度"}};
        for (const auto& mode : modes) {
            // The language is reset to English on each pass, so every mode is checked in both
            // languages regardless of the order of rows.
            fixture.app->Translators().SetLanguage(L"en");
            fixture.host->OnLanguageChanged();
            Perform(*fixture.host, SelectSide(mode.mode));
            QCOMPARE(caption->GetWindowText(), std::wstring(mode.english));
            fixture.app->Translators().SetLanguage(L"cn");
            // The Chinese translator is installed again each pass before the host is told the
            // language changed.
            fixture.app->Translators().Install(fixture.app->LoadTranslator(L"panel_cn"));
            fixture.host->OnLanguageChanged();
            QCOMPARE(QString::fromStdWString(caption->GetWindowText()),
                     QString::fromUtf8(mode.chinese));
        }
    }

    void spareListIsSelectedAndIgnored() {
        PanelFixture fixture;
        fixture.StartPanels();
        // This list starts on its first entry and changing it must send no report.
        auto* spare = fixture.Find<kit::SComboBox>(L"cbx_in_lv");
        QCOMPARE(spare->GetCurSel(), 0);
        spare->setCurrentIndex(1);
        QVERIFY(fixture.Reports().empty());
    }
};

static RegisterTest<LightingPanelTest> registerLightingPanelTest;

#include "LightingPanelTest.moc"
