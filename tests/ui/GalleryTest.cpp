// The gallery: every control of the kit and of the program in one window, built without a
// single complaint, and its picture (written to $VHK_GALLERY_PNG when that is set).
#include <QTest>

#include "KitFixture.h"
#include "TestMain.h"
#include "ui/controls/CoordButtonImage.h"
#include "ui/controls/SAnimImg.h"
#include "ui/controls/SCheckBoxEx.h"
#include "ui/controls/STabCtrl2.h"
#include "ui/kit/SEdit.h"
#include "ui/kit/SHostWnd.h"
#include "ui/kit/SMCListView.h"

namespace {

// Fills each row's named children with the texts of one table row.
class TableAdapter : public kit::SMcAdapterBase {
public:
    // Position i in names_ matches text i in each row, so every row needs at least as many texts
    // as there are names.
    TableAdapter(std::vector<std::wstring> names, std::vector<std::vector<std::wstring>> rows)
        : names_(std::move(names)), rows_(std::move(rows)) {}
    int GetCount() override { return static_cast<int>(rows_.size()); }
    // A row panel builds its children from the template only the first time. A reused panel keeps
    // them and gets only new texts, and a name with no matching child is skipped.
    void GetView(int position, kit::SItemPanel& row, const pugi::xml_node& itemTemplate) override {
        if (!row.HasChildControls()) {
            row.CreateChildren(itemTemplate);
        }
        const auto& texts = rows_[static_cast<std::size_t>(position)];
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (kit::Control* cell = row.FindChildByName(names_[i])) {
                cell->SetWindowText(texts[i]);
            }
        }
    }
    // Columns are counted from zero, so column 0 is named "col1". These names match the cell names
    // that Stage gives the key_info list.
    std::wstring GetColumnName(int column) const override {
        return L"col" + std::to_wstring(column + 1);
    }

private:
    std::vector<std::wstring> names_;
    std::vector<std::vector<std::wstring>> rows_;
};

}  // namespace

class GalleryTest : public QObject {
    Q_OBJECT

private slots:
    // The capture is created after the app and before the host, so anything the layout complains
    // about while it is built is recorded.
    void galleryBuildsCleanlyAndShowsEveryControl() {
        GalleryFolder folder;
        auto app = MakeGalleryApp(folder);
        TraceCapture traces;
        kit::SHostWnd host(L"LAYOUT:gallery");
        QVERIFY(host.Create());
        QVERIFY(!traces.Contains("unknown") && !traces.Contains("ignores") &&
                !traces.Contains("no skin") && !traces.Contains("no image"));
        // Each of these 21 tags must be reported by at least one widget anywhere under the host,
        // since findChildren searches recursively by default.
        for (const wchar_t* tag :
             {L"window",     L"text",     L"button",         L"imgbtn",  L"check",  L"radio",
              L"edit",       L"combobox", L"sliderbar",      L"tabctrl", L"page",   L"listview",
              L"mclistview", L"cbimg",    L"checkex",        L"radioex", L"editex", L"anmimg",
              L"tabctrl2",   L"page2",    L"shellnotifyicon"}) {
            bool found = false;
            for (QWidget* child : host.findChildren<QWidget*>()) {
                const kit::Control* control = kit::Control::From(child);
                found = found || (control && control->GetObjectClass() == tag);
            }
            QVERIFY2(found, qPrintable(QString::fromWCharArray(tag)));
        }
        // The picture is grabbed after staging, so it shows filled lists, a checked box and
        // hovered controls.
        Stage(host, *app);
        const QImage picture = host.grab().toImage();
        QCOMPARE(picture.size(), QSize(660, 420));
        // The picture is written only when the variable is set and not empty, and a failed save
        // fails the test.
        const QByteArray target = qgetenv("VHK_GALLERY_PNG");
        if (!target.isEmpty()) {
            QVERIFY(picture.save(QString::fromLocal8Bit(target)));
        }
    }

private:
    // Gives the controls some content and state, so the picture shows them at work.
    static void Stage(kit::SHostWnd& host, kit::SApplication& app) {
        // Three groups with the second one selected, so the list shows a selected row.
        auto groups = std::make_shared<TableAdapter>(
            std::vector<std::wstring>{L"group_name"},
            std::vector<std::vector<std::wstring>>{{L"Group 1"}, {L"Fire combo"}, {L"Build"}});
        auto* groupList = host.FindChildByName2<kit::SListView>(L"macro_group");
        groupList->SetAdapter(groups);
        groupList->SetSel(1);
        // Two columns filled by the names "col1" and "col2", three steps in all.
        auto steps = std::make_shared<TableAdapter>(
            std::vector<std::wstring>{L"col1", L"col2"},
            std::vector<std::vector<std::wstring>>{
                {L"70004", L"120"}, {L"70004", L"180"}, {L"70005", L"0"}});
        host.FindChildByName2<kit::SMCListView>(L"key_info")->SetAdapter(steps);
        auto* picture = host.FindChildByName2<CoordButtonImage>(L"img_keyboard");
        picture->SetKeyMarker(4, 1);
        SendMouse(picture, QEvent::MouseMove, QPoint(80, 25));
        host.FindChildByName2<SCheckBoxEx>(L"chk_macro_record")->setChecked(true);
        host.FindChildByName2<kit::SEdit>(L"edit_macro_delay_time")->SetWindowText(L"50");
        auto* tabs = host.FindChildByName2<STabCtrl2>(L"tab_macro_mode_selection");
        SendMouse(tabs->TabBar(), QEvent::MouseMove, tabs->ItemRect(1).center());
        host.FindChildByName2<SAnimImg>(L"anim")->OnMouseHover();
        // Ten ticks move the hovered tab item and the animated image past their first frame before
        // the grab.
        app.GetTimeline().Advance(10);
    }
};

// A static registration, so the test runner picks up this class.
static RegisterTest<GalleryTest> registration;
#include "GalleryTest.moc"
