// List views with adapters: reused row windows, row indices in user data, selection and the
// column header's sort flags, the keys and what screen readers see.
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "KitFixture.h"
#include "TestMain.h"
#include "ui/kit/SEdit.h"
#include "ui/kit/SHostWnd.h"
#include "ui/kit/SMCListView.h"

namespace {

// Adapter over a vector of names. GetView fills a row window that may be reused for another
// position. The row's edit and clicks write back through the row index kept in user data.
class NamesAdapter : public kit::SAdapterBase {
public:
    std::vector<std::wstring> names;
    std::vector<std::intptr_t> clicks;
    // -2 marks that no click has been seen. Each click stores the list's selection at that moment,
    // or -2 if no list is set.
    int selectionAtClick = -2;
    kit::SListView* list = nullptr;

    int GetCount() override { return static_cast<int>(names.size()); }
    void GetView(int position, kit::SItemPanel& row, const pugi::xml_node& itemTemplate) override {
        // Row windows are reused, so their children are built from the template only the first
        // time; later calls only rebind them.
        if (!row.HasChildControls()) {
            row.CreateChildren(itemTemplate);
        }
        // The position is stored on the row and on its edit, because the handlers learn which row
        // they serve only from the sender's user data.
        row.SetUserData(position);
        auto* edit = row.FindChildByName2<kit::SEdit>(L"group_name");
        // This subscription repeats on every GetView, yet each reused edit must end up with a
        // single TextChange subscriber, as the reuse test checks.
        edit->Subscribe(kit::EventKind::TextChange, this, &NamesAdapter::OnRename);
        edit->SetUserData(position);
        // This comes after the user data is set, so the TextChange that SetWindowText raises
        // writes the same name back into this row's own entry.
        edit->SetWindowText(names[static_cast<std::size_t>(position)]);
        row.Subscribe(kit::EventKind::Command, this, &NamesAdapter::OnClick);
    }

private:
    bool OnRename(kit::Event& event) {
        // The entry is picked by the sender's current user data, not by a position captured
        // earlier, so a reused edit updates the row it shows now.
        names[static_cast<std::size_t>(event.sender->GetUserData())] =
            event.sender->GetWindowText();
        return true;
    }
    bool OnClick(kit::Event& event) {
        clicks.push_back(event.sender->GetUserData());
        // The list's selection at the moment of the click shows whether selection happened before
        // the command.
        selectionAtClick = list ? list->GetSel() : -2;
        return true;
    }
};

// Sorts nothing; only the header's flags change, the way the step list wants it.
class ColumnsAdapter : public kit::SMcAdapterBase {
public:
    bool accept = true;
    int rows = 2;
    int GetCount() override { return rows; }
    void GetView(int, kit::SItemPanel& row, const pugi::xml_node& itemTemplate) override {
        if (!row.HasChildControls()) {
            row.CreateChildren(itemTemplate);
        }
    }
    // Column 0 is named col1 and column 1 is named col2.
    std::wstring GetColumnName(int column) const override {
        return L"col" + std::to_wstring(column + 1);
    }
    // The clicked column flips to Descending if it was Ascending and to Ascending otherwise, and
    // every other column becomes None. Returning false refuses the new flags, and the header then
    // keeps its old ones.
    bool OnSort(int column, kit::SortFlag* flags, int count) override {
        for (int i = 0; i < count; ++i) {
            if (i == column) {
                flags[i] = flags[i] == kit::SortFlag::Ascending ? kit::SortFlag::Descending
                                                                : kit::SortFlag::Ascending;
            } else {
                flags[i] = kit::SortFlag::None;
            }
        }
        return accept;
    }
};

// The first row shown, and how far the list has scrolled in pixels.
template <typename List>
kit::SItemPanel* FirstShownRow(const List& list) {
    // Scans from the top for the first row that has a row window; rows scrolled out of view have
    // none.
    for (int row = 0; row < list.GetAdapter()->GetCount(); ++row) {
        if (kit::SItemPanel* window = list.GetRowWindow(row)) {
            return window;
        }
    }
    return nullptr;
}
template <typename List>
int ScrolledPixels(const List& list) {
    const kit::SItemPanel* first = FirstShownRow(list);
    // A row's top is its index times ItemHeight minus the scroll offset, so the offset is
    // recovered from the first shown row. For example, row 2 with a height of 20 at y = -5 gives 2
    // × 20 + 5 = 45 pixels.
    return first->Row() * list.ItemHeight() - first->y();
}

// A wheel event as the window system delivers it: to the widget under the pointer, and on to
// its parents until one takes it (Qt carries only the window system's own wheel events up).
void Wheel(QWidget& under, QPoint pixels, QPoint angle) {
    // at is kept in the current widget's coordinates; adding each widget's pos moves it into the
    // parent's coordinates for the next step.
    QPointF at(5, 5);
    const QPointF global = under.mapToGlobal(at);
    for (QWidget* widget = &under; widget; widget = widget->parentWidget()) {
        // A new event is built for each widget, since a widget may ignore the one it was sent.
        QWheelEvent here(at, global, pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate,
                         false);
        if (QApplication::sendEvent(widget, &here) && here.isAccepted()) {
            return;
        }
        at += widget->pos();
    }
}

// Builds "name 0" up to "name count-1", so a row's text reveals its index.
std::vector<std::wstring> Names(int count) {
    std::vector<std::wstring> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(L"name " + std::to_wstring(i));
    }
    return names;
}

}  // namespace

class KitListTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        session_ = std::make_unique<GallerySession>();
        QVERIFY(session_->IsCreated());
        QVERIFY(session_->Show());
        host_ = &session_->Host();
        list_ = host_->FindChildByName2<kit::SListView>(L"macro_group");
        // Fifty names give more rows than there are row windows, so scrolling has to reuse them.
        adapter_ = std::make_shared<NamesAdapter>();
        adapter_->names = Names(50);
        adapter_->list = list_;
        list_->SetAdapter(adapter_);
    }
    void cleanup() {
        session_.reset();
        adapter_.reset();
    }

    // Only a handful of row windows exist for the 50 rows. Scrolling to the end, the middle and
    // back again must reuse the same windows.
    void rowWindowsAreReusedAndKnowTheirRow() {
        const int windows = list_->GetRowWindowCount();
        QVERIFY(windows > 0 && windows <= 8);
        list_->EnsureVisible(49);
        list_->EnsureVisible(20);
        list_->EnsureVisible(49);
        QCOMPARE(list_->GetRowWindowCount(), windows);
        for (int row : {49, 45}) {
            kit::SItemPanel* window = list_->GetRowWindow(row);
            QVERIFY(window);
            // Each reused window and its edit carry the row now shown, that row's name, and a
            // single subscriber per event kind.
            QCOMPARE(window->GetUserData(), std::intptr_t{row});
            auto* edit = window->FindChildByName2<kit::SEdit>(L"group_name");
            QCOMPARE(edit->GetUserData(), std::intptr_t{row});
            QCOMPARE(edit->GetWindowText(), adapter_->names[static_cast<std::size_t>(row)]);
            QCOMPARE(edit->SubscriberCount(kit::EventKind::TextChange), std::size_t{1});
            QCOMPARE(window->SubscriberCount(kit::EventKind::Command), std::size_t{1});
        }
        // Row 0 is scrolled out of view at the end of the list, so it has no window.
        QVERIFY(!list_->GetRowWindow(0));
    }

    void anEditInAReusedRowChangesItsOwnRow() {
        list_->EnsureVisible(49);
        // Row 47's window has been reused after scrolling, and typing in its edit must change
        // names[47] only.
        auto* edit = list_->GetRowWindow(47)->FindChildByName2<kit::SEdit>(L"group_name");
        edit->setFocus();
        QTest::keyClicks(edit, "!");
        QCOMPARE(adapter_->names[47], std::wstring(L"name 47!"));
        QCOMPARE(adapter_->names[0], std::wstring(L"name 0"));
    }

    void aClickSelectsTheRowBeforeItsCommand() {
        std::vector<kit::Event> events;
        host_->SetEventHandler([&events](kit::Event& event) {
            events.push_back(event);
            return false;
        });
        // The click selects row 1 before its command reaches the adapter, so selectionAtClick
        // already sees 1.
        QTest::mouseClick(list_->GetRowWindow(1), Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(list_->GetSel(), 1);
        QCOMPARE(adapter_->clicks, std::vector<std::intptr_t>{1});
        QCOMPARE(adapter_->selectionAtClick, 1);
        QCOMPARE(events.size(), std::size_t{1});
        QCOMPARE(events[0].kind, kit::EventKind::SelectionChange);
        QCOMPARE(events[0].newIndex, 1);
        // SetSel from code raises no event, so the log stays at one entry. An index past the 50
        // rows is refused.
        QVERIFY(list_->SetSel(3));
        QCOMPARE(events.size(), std::size_t{1});
        QVERIFY(!list_->SetSel(50));
    }

    void shrinkingDataDropsRowsAndSelection() {
        list_->SetSel(10);
        // With three names left, selection 10 no longer exists and becomes -1. Rows 0 to 2 keep
        // windows, and no window exists from row 3 on.
        adapter_->names = Names(3);
        adapter_->NotifyDataSetChanged();
        QCOMPARE(list_->GetSel(), -1);
        QVERIFY(list_->GetRowWindow(2));
        QVERIFY(!list_->GetRowWindow(3));
    }

    void headerClicksChangeOnlyTheSortFlags() {
        auto* columns = host_->FindChildByName2<kit::SMCListView>(L"key_info");
        auto adapter = std::make_shared<ColumnsAdapter>();
        columns->SetAdapter(adapter);
        kit::SHeaderCtrl* header = columns->GetHeaderCtrl();
        const auto click = [header](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              header->ItemRect(column).center());
        };
        using kit::SortFlag;
        // Clicking column 0 makes it Ascending, a second click makes it Descending, and clicking
        // column 1 makes that Ascending and column 0 None.
        click(0);
        QCOMPARE(header->GetSortFlags(), (std::vector{SortFlag::Ascending, SortFlag::None}));
        click(0);
        QCOMPARE(header->GetSortFlags(), (std::vector{SortFlag::Descending, SortFlag::None}));
        click(1);
        QCOMPARE(header->GetSortFlags(), (std::vector{SortFlag::None, SortFlag::Ascending}));
        // OnSort now returns false, so clicking column 0 leaves the flags unchanged.
        adapter->accept = false;
        click(0);
        QCOMPARE(header->GetSortFlags(), (std::vector{SortFlag::None, SortFlag::Ascending}));
        const kit::Control* cell = columns->GetRowWindow(0)->FindChildByName(L"col2");
        // The cell named col2 takes its left edge and width from header column 1.
        QCOMPARE(cell->Widget().geometry().left(), header->ItemRect(1).left());
        QCOMPARE(cell->Widget().geometry().width(), header->ItemRect(1).width());
    }

    // A wheel notch scrolls one row; a touchpad's small angles add up to the same, and its pixel
    // distances scroll by as many pixels, in the list and in the multi-column list alike.
    void wheelAndTouchpadScrollEveryList_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("pixels");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("extraPixels");
        for (const char* name : {"macro_group", "key_info"}) {
            // Each row sends events wheel events of the given delta and expects rows full rows
            // plus extraPixels of scrolling. Angles are in eighths of a degree: 8 × 15 add up to
            // 120, which is one notch and one row. 240 × 1 makes two notches. Pixel deltas scroll
            // by that many pixels, as 3 × 7 = 21 and 2 × 5 = 10.
            QTest::addRow("%s notch", name) << name << QPoint() << QPoint(0, -120) << 1 << 1 << 0;
            QTest::addRow("%s small angles", name)
                << name << QPoint() << QPoint(0, -15) << 8 << 1 << 0;
            QTest::addRow("%s tiny angles", name)
                << name << QPoint() << QPoint(0, -1) << 240 << 2 << 0;
            QTest::addRow("%s pixels", name)
                << name << QPoint(0, -7) << QPoint(0, -7) << 3 << 0 << 21;
            QTest::addRow("%s pixels only", name)
                << name << QPoint(0, -5) << QPoint() << 2 << 0 << 10;
        }
    }
    void wheelAndTouchpadScrollEveryList() {
        QFETCH(QString, name);
        QFETCH(QPoint, pixels);
        QFETCH(QPoint, angle);
        QFETCH(int, events);
        QFETCH(int, rows);
        QFETCH(int, extraPixels);
        const auto scroll = [&](auto& list) {
            // Each list must start unscrolled for the expected offset to hold.
            QCOMPARE(ScrolledPixels(list), 0);
            for (int i = 0; i < events; ++i) {
                // The pointer is over a row.
                Wheel(*FirstShownRow(list), pixels, angle);
            }
            QCOMPARE(ScrolledPixels(list), rows * list.ItemHeight() + extraPixels);
        };
        if (name == "key_info") {
            auto* columns = host_->FindChildByName2<kit::SMCListView>(L"key_info");
            auto adapter = std::make_shared<ColumnsAdapter>();
            // Fifty rows give the multi-column list room to scroll as far as the single list.
            adapter->rows = 50;
            columns->SetAdapter(adapter);
            scroll(*columns);
        } else {
            scroll(*list_);
        }
    }

    // Qt's item views give the lists their keys: each chooses a row as a click on it does (the
    // selection change event) and scrolls it into view, in the list and the multi-column list.
    void keysChooseRows_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        for (const char* name : {"macro_group", "key_info"}) {
            // lowest and highest bound the row the key may pick. Single steps and Home or End have
            // one answer, but a page step depends on how many rows fit, so Page Down from 0 may
            // land on 3 to 6.
            QTest::addRow("%s Down", name) << name << int(Qt::Key_Down) << 5 << 6 << 6;
            QTest::addRow("%s Up", name) << name << int(Qt::Key_Up) << 5 << 4 << 4;
            QTest::addRow("%s End", name) << name << int(Qt::Key_End) << 0 << 49 << 49;
            QTest::addRow("%s Home", name) << name << int(Qt::Key_Home) << 30 << 0 << 0;
            // A page is a few rows of these short lists.
            QTest::addRow("%s Page Down", name) << name << int(Qt::Key_PageDown) << 0 << 3 << 6;
            QTest::addRow("%s Page Up", name) << name << int(Qt::Key_PageUp) << 49 << 43 << 46;
        }
    }
    void keysChooseRows() {
        QFETCH(QString, name);
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        std::vector<kit::Event> events;
        host_->SetEventHandler([&events](kit::Event& event) {
            if (event.kind == kit::EventKind::SelectionChange) {
                events.push_back(event);
            }
            return false;
        });
        const auto press = [&](auto& list) {
            // SetSel from code sends no selection event, so the single event expected later must
            // come from the key.
            list.SetSel(from);
            list.EnsureVisible(from);
            list.setFocus();
            QTest::keyClick(&list, static_cast<Qt::Key>(key));
            const int row = list.GetSel();
            QVERIFY2(row >= lowest && row <= highest, qPrintable(QString::number(row)));
            // The chosen row must have been scrolled into view, so it has a window.
            QVERIFY(list.GetRowWindow(row));
            QCOMPARE(events.size(), std::size_t{1});
            QCOMPARE(events[0].newIndex, row);
        };
        if (name == "key_info") {
            auto* columns = host_->FindChildByName2<kit::SMCListView>(L"key_info");
            auto adapter = std::make_shared<ColumnsAdapter>();
            adapter->rows = 50;
            columns->SetAdapter(adapter);
            press(*columns);
        } else {
            press(*list_);
            // A failed check inside the lambda only leaves the lambda, so the test stops here
            // rather than compare clicks for a wrong row.
            if (QTest::currentTestFailed()) {
                return;
            }
            // A key choice acts like a click on the row: the adapter's command handler has seen
            // exactly the chosen row.
            QCOMPARE(adapter_->clicks, std::vector<std::intptr_t>{list_->GetSel()});
        }
    }

    // Screen readers see a list of the groups and a table of the steps with named columns, each
    // with the rows' texts and the kit's selection.
    void screenReadersSeeAListAndATable() {
        // The single-column list appears as a List with a table interface over all 50 rows. Child
        // 1's name is row 1's text, and selectedRows follows SetSel.
        QAccessibleInterface* groups = QAccessible::queryAccessibleInterface(list_);
        QVERIFY(groups);
        QCOMPARE(groups->role(), QAccessible::List);
        QVERIFY(groups->tableInterface());
        QCOMPARE(groups->tableInterface()->rowCount(), 50);
        QCOMPARE(groups->child(1)->text(QAccessible::Name), QString("name 1"));
        list_->SetSel(2);
        QCOMPARE(groups->tableInterface()->selectedRows(), QList<int>{2});

        auto* columns = host_->FindChildByName2<kit::SMCListView>(L"key_info");
        columns->SetAdapter(std::make_shared<ColumnsAdapter>());
        QAccessibleInterface* steps = QAccessible::queryAccessibleInterface(columns);
        QVERIFY(steps);
        // Either Tree or Table is accepted as the multi-column list's role.
        QVERIFY(steps->role() == QAccessible::Tree || steps->role() == QAccessible::Table);
        QAccessibleTableInterface* table = steps->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->columnCount(), 2);
        // The column descriptions are Code and Delay, not the adapter's col1 and col2.
        QCOMPARE(table->columnDescription(0), QString("Code"));
        QCOMPARE(table->columnDescription(1), QString("Delay"));
        columns->SetSel(1);
        QCOMPARE(table->selectedRows(), QList<int>{1});
    }

private:
    std::unique_ptr<GallerySession> session_;
    kit::SHostWnd* host_ = nullptr;
    // Shared with the list through SetAdapter; reset in cleanup after the session.
    std::shared_ptr<NamesAdapter> adapter_;
    kit::SListView* list_ = nullptr;
};

static RegisterTest<KitListTest> registration;
#include "KitListTest.moc"
