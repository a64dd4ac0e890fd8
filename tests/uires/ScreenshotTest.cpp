// The two windows and the message box drawn through the kit from the resource folder, in both
// languages: the pictures really reach the screen. With $VHK_UIRES_SHOTS set to a folder, the
// pictures are also written there (main_en.png, macro_en.png, msgbox_en.png and the same with _cn).
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QTest>

#include "KitFixture.h"
#include "TestMain.h"
#include "UiresFixture.h"
#include "ui/controls/CoordButtonImage.h"
#include "ui/kit/SCheckBox.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SListView.h"
#include "ui/kit/STabCtrl.h"
#include "ui/kit/Text.h"

namespace {

// Rows of sample texts for the dialog's lists: each row's controls named in `cells`.
class SampleRows : public kit::SMcAdapterBase {
public:
    // Each row must hold a text for each name in cells, because GetView indexes every row by every
    // cell position.
    SampleRows(std::vector<std::wstring> cells, std::vector<std::vector<std::wstring>> rows)
        : cells_(std::move(cells)), rows_(std::move(rows)) {}
    int GetCount() override { return static_cast<int>(rows_.size()); }
    // The template's children are created only when the panel has none, so a reused panel is
    // refilled rather than built twice. A cell name the template lacks is skipped.
    void GetView(int position, kit::SItemPanel& row, const pugi::xml_node& itemTemplate) override {
        if (!row.HasChildControls()) {
            row.CreateChildren(itemTemplate);
        }
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            if (kit::Control* cell = row.FindChildByName(cells_[i])) {
                cell->SetWindowText(rows_[static_cast<std::size_t>(position)][i]);
            }
        }
    }
    // Column 0 is named "col1", column 1 "col2", and so on.
    std::wstring GetColumnName(int column) const override {
        return L"col" + std::to_wstring(column + 1);
    }

private:
    std::vector<std::wstring> cells_;
    std::vector<std::vector<std::wstring>> rows_;
};

// The dark palette of the program's colour table, for the parts Qt draws itself.
void UseDarkPalette(kit::SApplication& app) {
    // Each palette role takes its named entry of the colour table. Highlighted text uses the
    // window colour so that it reads on the accent.
    const auto color = [&app](const wchar_t* name) { return *app.ResolveColor(name); };
    QPalette palette;
    palette.setColor(QPalette::Window, color(L"window"));
    palette.setColor(QPalette::WindowText, color(L"text"));
    palette.setColor(QPalette::Base, color(L"raised"));
    palette.setColor(QPalette::AlternateBase, color(L"panel"));
    palette.setColor(QPalette::Text, color(L"text"));
    palette.setColor(QPalette::Button, color(L"raised"));
    palette.setColor(QPalette::ButtonText, color(L"text"));
    palette.setColor(QPalette::Highlight, color(L"accent"));
    palette.setColor(QPalette::HighlightedText, color(L"window"));
    palette.setColor(QPalette::PlaceholderText, color(L"caption"));
    // Set application-wide, so it must run before the windows are built for them to draw with it.
    QApplication::setPalette(palette);
}

// Retranslates, shows and waits for the window to be exposed. If it never is, a null image comes
// back and the caller's size comparison fails. The picture is saved only when the variable names a
// folder and a file name is given, so an empty name never writes.
QImage Shoot(kit::SHostWnd& host, const QString& file) {
    host.OnLanguageChanged();
    host.show();
    if (!QTest::qWaitForWindowExposed(&host)) {
        return {};
    }
    const QImage image = host.grab().toImage();
    const QString folder = qEnvironmentVariable("VHK_UIRES_SHOTS");
    if (!folder.isEmpty() && !file.isEmpty()) {
        QDir().mkpath(folder);
        image.save(folder + "/" + file);
    }
    return image;
}

// Shows the checked look, as the windows do once their code has run.
void CheckRadio(kit::SHostWnd& host, const wchar_t* name) {
    // A missing radio is skipped, as in each Dress function, so a renamed control changes the
    // picture but fails nothing here.
    if (auto* radio = host.FindChildByName2<kit::SRadioBox>(name)) {
        radio->SetCheck(true);
    }
}

void DressMainWindow(kit::SHostWnd& host) {
    if (auto* keyboard = host.FindChildByName2<CoordButtonImage>(L"img_keyboard")) {
        for (const int key : {0x3A, 0x3B, 0x14, 0x08}) {  // F1, F2, Q, E
            keyboard->SetKeyMarker(key, 1);
        }
    }
    if (auto* profiles = host.FindChildByName2<kit::SComboBox>(L"cbx_in_lv")) {
        profiles->SetCurSel(0, false);
    }
    if (auto* effects = host.FindChildByName2<kit::SComboBox>(L"cbx_color_effect")) {
        effects->SetCurSel(4, false);
    }
    if (auto* sides = host.FindChildByName2<kit::SComboBox>(L"cbx_side_color_effect")) {
        sides->SetCurSel(3, false);
    }
    if (kit::Control* version = host.FindChildByName(L"version")) {
        version->SetWindowText(L"Firmware");
    }
    CheckRadio(host, L"radio_direction_left_0");
}

void DressMessageBox(kit::SHostWnd& host) {
    const std::pair<const wchar_t*, const wchar_t*> texts[] = {
        {L"msgtitle", L"Warning"},
        {L"msgtext", L"All settings will be restored, are you sure you want to continue?"},
        {L"button1st", L"OK"},
        {L"button2nd", L"Cancel"}};
    for (const auto& [name, text] : texts) {
        if (kit::Control* control = host.FindChildByName(name)) {
            control->SetWindowText(text);
        }
    }
    // Hidden so that the box shows only the two buttons labelled above.
    if (kit::Control* third = host.FindChildByName(L"button3rd")) {
        third->Widget().hide();
    }
}

void DressDialog(kit::SHostWnd& host) {
    if (kit::Control* keys = host.FindChildByName(L"text_recording_keys")) {
        keys->SetWindowText(L"F1");
    }
    if (auto* groups = host.FindChildByName2<kit::SListView>(L"macro_group")) {
        groups->SetAdapter(std::make_shared<SampleRows>(
            std::vector<std::wstring>{L"group_name"},
            std::vector<std::vector<std::wstring>>{{L"Group 1"}, {L"Group 2"}, {L"Group 3"}}));
        groups->SetSel(0);
    }
    if (auto* steps = host.FindChildByName2<kit::SListView>(L"key_info")) {
        steps->SetAdapter(std::make_shared<SampleRows>(
            std::vector<std::wstring>{L"key_code", L"key_name", L"key_state", L"key_delay"},
            std::vector<std::vector<std::wstring>>{{L"700e0", L"Left Control", L"key down", L"10"},
                                                   {L"70006", L"C", L"key down", L"85"},
                                                   {L"70006", L"C", L"key up", L"40"},
                                                   {L"700e0", L"Left Control", L"key up", L"0"}}));
    }
    if (auto* play = host.FindChildByName2<kit::SComboBox>(L"macro_play_mode")) {
        play->SetCurSel(0, false);
    }
    // CheckRadio casts to SRadioBox, so this check box is set only if that lookup finds it.
    CheckRadio(host, L"chk_macro_realy_delay");
    if (kit::Control* repeat = host.FindChildByName(L"edit_macro_repeat_times")) {
        repeat->SetWindowText(L"1");
    }
}

}  // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    // Each row runs windowsShowTheirPictures once, with its language.
    void windowsShowTheirPictures_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("cn") << "cn";
    }
    // Each language gets a fresh session, the dark palette and its translator. Each window is
    // built, dressed and shot. It must come out at its logical size times the device pixel ratio
    // (1200x680 at ratio 2 gives 2400x1360), and the chosen point must show the panel colour.
    void windowsShowTheirPictures() {
        QFETCH(QString, language);
        UiresSession session;
        UseDarkPalette(session.App());
        QVERIFY(session.UseLanguage(language == "cn" ? L"lang_cn" : L"lang_en"));
        const QColor panel = *session.App().ResolveColor(L"panel");
        // A point of each window that its background picture paints in the panel colour.
        struct Shot {
            const wchar_t* layout;
            const char* file;
            void (*dress)(kit::SHostWnd&);
            QSize size;
            QPoint onPanel;
        };
        const Shot shots[] = {
            {L"LAYOUT:XML_MAINWND", "main", DressMainWindow, {1200, 680}, {600, 20}},
            {L"LAYOUT:macro", "macro", DressDialog, {760, 520}, {500, 20}},
            {L"LAYOUT:SYS_XML_MSGBOX", "msgbox", DressMessageBox, {400, 184}, {200, 20}}};
        for (const Shot& shot : shots) {
            const auto host = session.Build(shot.layout);
            QVERIFY(host);
            shot.dress(*host);
            const QImage image = Shoot(*host, QString("%1_%2.png").arg(shot.file, language));
            QCOMPARE(image.size(), shot.size * host->devicePixelRatio());
            QCOMPARE(QColor(image.pixel(shot.onPanel)), panel);
        }
    }

    // Uses the default language and palette and writes no file. The sampled point is (32 + 16 +
    // 12, 92 + 12 + 6) = (60, 110), and it must show the "raised" colour.
    void keyboardPictureShowsItsKeys() {
        UiresSession session;
        const auto main = session.Build(L"LAYOUT:XML_MAINWND");
        QVERIFY(main);
        const QImage image = Shoot(*main, {});
        // A keycap's face beside the legend of Esc, the first key.
        QCOMPARE(QColor(image.pixel(32 + 16 + 12, 92 + 12 + 6)),
                 *session.App().ResolveColor(L"raised"));
    }
};

static RegisterTest<ScreenshotTest> registerScreenshotTest;

#include "ScreenshotTest.moc"
