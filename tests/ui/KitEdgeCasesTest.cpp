// Edges of the kit that layouts and handlers can reach: header widths at the integer limit,
// end requests made while a dialog initialises, handlers that destroy their sender, the tab
// header's repaint on hover, and events subscribed by name.
#include <QEnterEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <climits>

#include "KitFixture.h"
#include "TestMain.h"
#include "ui/controls/SEditEx.h"
#include "ui/kit/SButton.h"
#include "ui/kit/SHeaderCtrl.h"
#include "ui/kit/SHostDialog.h"
#include "ui/kit/STabCtrl.h"

namespace {

// Ends itself while it initialises, then once more: the first request must stand.
class SelfEndingDialog : public kit::SHostDialog {
public:
    // result_ is the end code requested first during initialisation.
    explicit SelfEndingDialog(int result) : SHostDialog(L"LAYOUT:dialog"), result_(result) {}

protected:
    // Two end requests in a row: the test expects DoModal to return the first one and not kCancel.
    void OnInitDialog() override {
        EndDialog(result_);
        EndDialog(kCancel);
    }

private:
    int result_;
};

// Collects the areas the widget paints.
class PaintLog : public QObject {
public:
    // Watches the widget's events from construction onwards. The widget must outlive this log.
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    // Adds the region of every paint event. Returning false lets the widget still paint.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

}  // namespace

class KitEdgeCasesTest : public QObject {
    Q_OBJECT

private slots:
    // The session is not shown here. The tab header test shows it itself.
    void init() {
        session_ = std::make_unique<GallerySession>();
        QVERIFY(session_->IsCreated());
        host_ = &session_->Host();
    }
    void cleanup() { session_.reset(); }

    // Widths below 0 become 0, and widths above 0xFFFF become 0xFFFF. For
    // "2147483647,2147483647,40" the items are 65535, 65535 and 40 wide, at lefts 0, 65535 and
    // 131070, so the sum never overflows.
    void headerWidthsStayWithinTheWidget_data() {
        QTest::addColumn<QString>("widths");
        QTest::addColumn<QList<int>>("lefts");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("ordinary") << "80,40" << QList<int>{0, 80} << QList<int>{80, 40};
        QTest::newRow("negative") << "-5,40" << QList<int>{0, 0} << QList<int>{0, 40};
        QTest::newRow("largest int")
            << "2147483647,2147483647,40" << QList<int>{0, 0xFFFF, 2 * 0xFFFF}
            << QList<int>{0xFFFF, 0xFFFF, 40};
        QTest::newRow("smallest int") << "-2147483648,7" << QList<int>{0, 0} << QList<int>{0, 7};
    }
    void headerWidthsStayWithinTheWidget() {
        QFETCH(QString, widths);
        QFETCH(QList<int>, lefts);
        QFETCH(QList<int>, sizes);
        // Builds one header item per comma-separated width. Each item has the text "c".
        std::string xml = "<header>";
        for (const QString& width : widths.split(',')) {
            xml += "<item width=\"" + width.toStdString() + "\">c</item>";
        }
        pugi::xml_document document;
        QVERIFY(document.load_string((xml + "</header>").c_str()));
        kit::SHeaderCtrl header;
        header.LoadItems(document.child("header"));
        QCOMPARE(header.GetItemCount(), static_cast<int>(lefts.size()));
        for (int i = 0; i < header.GetItemCount(); ++i) {
            QCOMPARE(header.ItemRect(i).left(), lefts[i]);
            QCOMPARE(header.ItemRect(i).width(), sizes[i]);
        }
    }

    void endRequestsWhileInitialisingStand_data() {
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << 1;
        QTest::newRow("delete") << 0x1003C;
    }
    void endRequestsWhileInitialisingStand() {
        QFETCH(int, result);
        SelfEndingDialog dialog(result);
        // A dialog that forgot the request would wait for this close and answer cancel.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
        // The timer's close runs only once the modal loop is running, after OnInitDialog has made
        // both requests.
        QCOMPARE(dialog.DoModal(host_), result);
        // The dialog must also be hidden afterwards, not just have answered.
        QVERIFY(dialog.isHidden());
    }

    // The first handler deletes the button. The second one, subscribed under a different name,
    // must not run, while FireEvent still reports true. QPointer turns null when the button is
    // deleted, which the test then checks.
    void handlerThatDestroysItsSenderEndsTheEvent() {
        QPointer<kit::SButton> button = new kit::SButton;
        int later = 0;
        button->Subscribe(kit::EventKind::Command, kit::HandlerKey{&later, "destroy"},
                          [&button](kit::Event&) {
                              delete button.data();
                              return false;
                          });
        button->Subscribe(kit::EventKind::Command, kit::HandlerKey{&later, "later"},
                          [&later](kit::Event& event) {
                              later += event.sender != nullptr ? 1 : 0;
                              return false;
                          });
        kit::Event event = button->MakeEvent(kit::EventKind::Command);
        QVERIFY(button->FireEvent(event));
        QVERIFY(button.isNull());
        QCOMPARE(later, 0);
    }

    void tabHeaderRepaintsWhenItsStateChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("hover") << "enter";
        QTest::newRow("hover ends") << "leave";
        QTest::newRow("disabled") << "disable";
    }
    void tabHeaderRepaintsWhenItsStateChanges() {
        QFETCH(QString, change);
        QVERIFY(session_->Show());
        auto* tabs = host_->FindChildByName2<kit::STabCtrl>(L"tab_color_effect");
        QVERIFY(tabs);
        PaintLog log(tabs);
        // Pending paints from showing the window are flushed and the log cleared, so only paints
        // caused by the change are counted.
        QCoreApplication::processEvents();
        log.painted = {};
        if (change == "enter") {
            // The enter event's position lies outside the widget. The change of hover state alone
            // must cause the repaint.
            QEnterEvent enter(QPointF(-1, -1), QPointF(-1, -1), QPointF(-1, -1));
            QCoreApplication::sendEvent(tabs, &enter);
        } else if (change == "leave") {
            SendLeave(tabs);
        } else {
            tabs->setEnabled(false);
        }
        // Polls until the painted area covers the whole title rectangle, because the repaint may
        // be queued.
        QTRY_VERIFY(log.painted.contains(tabs->TitleRect()));
    }

    // An empty name means subscribing by id. A name is accepted only if it is one of this
    // control's events, so a tab control's event name is refused just like an unknown one.
    void eventsCanBeSubscribedByNameOrId_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("subscribed");
        QTest::newRow("by name") << "on_key_enter" << 0 << true;
        QTest::newRow("by id") << "" << 10000500 << true;
        QTest::newRow("unknown name") << "on_key_return" << 0 << false;
        QTest::newRow("another control's event") << "on_tab_item_hover" << 0 << false;
    }
    void eventsCanBeSubscribedByNameOrId() {
        QFETCH(QString, name);
        QFETCH(int, id);
        QFETCH(bool, subscribed);
        SEditEx edit;
        int enters = 0;
        const kit::HandlerKey key{&enters, "enter"};
        const auto handler = [&enters](kit::Event&) {
            ++enters;
            return true;
        };
        const bool done = name.isEmpty()
                              ? edit.Subscribe(static_cast<kit::EventKind>(id), key, handler)
                              : edit.Subscribe(name.toStdWString(), key, handler);
        QCOMPARE(done, subscribed);
        QTest::keyClick(&edit, Qt::Key_Return);
        // One Return fires the event once, and only if the subscription was accepted.
        QCOMPARE(enters, subscribed ? 1 : 0);
    }

private:
    std::unique_ptr<GallerySession> session_;
    // Points into session_ and is valid only between init and cleanup.
    kit::SHostWnd* host_ = nullptr;
};

// A static registration, so the test runner picks up this class.
static RegisterTest<KitEdgeCasesTest> registration;
#include "KitEdgeCasesTest.moc"
