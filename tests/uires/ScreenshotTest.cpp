// The two windows drawn through the kit from the resource folder, in both languages: the
// pictures really reach the screen. With $VHK_UIRES_SHOTS set to a folder, the pictures are
// also written there (main_en.png, main_cn.png, macro_en.png, macro_cn.png).
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QTest>

#include "KitFixture.h"
#include "TestMain.h"
#include "UiresFixture.h"
#include "ui/controls/CoordButtonImage.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SListView.h"
#include "ui/kit/STabCtrl.h"
#include "ui/kit/Text.h"

namespace {

// Rows of sample texts for the dialog's lists: each row's controls named in `cells`.
class SampleRows : public kit::SMcAdapterBase {
public:
    SampleRows(std::vector<std::wstring> cells, std::vector<std::vector<std::wstring>> rows)
        : cells_(std::move(cells)), rows_(std::move(rows)) {}
    int GetCount() override { return static_cast<int>(rows_.size()); }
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
    std::wstring GetColumnName(int column) const override {
        return L"col" + std::to_wstring(column + 1);
    }

private:
    std::vector<std::wstring> cells_;
    std::vector<std::vector<std::wstring>> rows_;
};

// The dark palette of the program's colour table, for the parts Qt draws itself.
void UseDarkPalette(kit::SApplication& app) {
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
    QApplication::setPalette(palette);
}

QImage Shoot(kit::SHostWnd& host, const QString& file) {
    host.OnLanguageChanged();
    host.show();
    if (!QTest::qWaitForWindowExposed(&host)) {
        return {};
    }
    const QImage image = host.grab().toImage();
    const QString folder = qEnvironmentVariable("VHK_UIRES_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(folder + "/" + file);
    }
    return image;
}

void DressMainWindow(kit::SHostWnd& host) {
    if (auto* keyboard = host.FindChildByName2<CoordButtonImage>(L"img_keyboard")) {
        for (const int key : {0x3A, 0x3B, 0x14, 0x08}) {  // F1, F2, Q, E
            keyboard->SetKeyMarker(key, 1);
        }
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
                                                   {L"70006", L"C", L"replace", L"40"},
                                                   {L"700e0", L"Left Control", L"replace", L"0"}}));
    }
    if (auto* play = host.FindChildByName2<kit::SComboBox>(L"macro_play_mode")) {
        play->SetCurSel(0, false);
    }
}

}  // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void windowsShowTheirPictures_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("cn") << "cn";
    }
    void windowsShowTheirPictures() {
        QFETCH(QString, language);
        UiresSession session;
        UseDarkPalette(session.App());
        QVERIFY(session.UseLanguage(language == "cn" ? L"lang_cn" : L"lang_en"));

        const auto main = session.Build(L"LAYOUT:XML_MAINWND");
        QVERIFY(main);
        DressMainWindow(*main);
        const QImage mainShot = Shoot(*main, "main_" + language + ".png");
        QCOMPARE(mainShot.size(), QSize(1200, 720) * main->devicePixelRatio());
        // The title bar and the cards come from the background picture, the keys from the
        // keyboard picture (a keycap's face in the middle of Esc).
        QCOMPARE(QColor(mainShot.pixel(600, 20)), *session.App().ResolveColor(L"panel"));
        QCOMPARE(QColor(mainShot.pixel(32 + 16 + 12, 92 + 12 + 6)),
                 *session.App().ResolveColor(L"raised"));

        const auto dialog = session.Build(L"LAYOUT:macro");
        QVERIFY(dialog);
        DressDialog(*dialog);
        const QImage dialogShot = Shoot(*dialog, "macro_" + language + ".png");
        QCOMPARE(dialogShot.size(), QSize(760, 520) * dialog->devicePixelRatio());
        QCOMPARE(QColor(dialogShot.pixel(500, 20)), *session.App().ResolveColor(L"panel"));
    }
};

static RegisterTest<ScreenshotTest> registerScreenshotTest;

#include "ScreenshotTest.moc"
