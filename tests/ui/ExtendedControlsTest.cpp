// The extended controls: check box look and text rectangle, the edit's Enter key and click, the
// animated image's state machine and the animated tab control, driven by the test's timeline.
#include <QTest>

#include "KitFixture.h"
#include "TestMain.h"
#include "ui/controls/ProgramControls.h"
#include "ui/controls/SAnimImg.h"
#include "ui/controls/SCheckBoxEx.h"
#include "ui/controls/SEditEx.h"
#include "ui/controls/STabCtrl2.h"
#include "ui/kit/SHostWnd.h"

namespace {

// The layout every test here shares. For "chk", checkBoxTextStartsPastTheIcon expects the text to
// start at x 26, which is iconPos x 4 plus the icon's width plus textX 6. "rad" gives textY in hex
// and expects top 3. "anim_3" gives no size in pos yet comes out 32x32. The plain `<page>` inside
// the tabctrl2 is dropped with a trace, so the control ends up with two items.
constexpr char kLayout[] = R"(<host size="420,320">
  <checkex name="chk" pos="0,0,150,32" skin="skin_check" iconSkin="skin_icon" iconPos="4,4"
           textX="6">Record</checkex>
  <checkex name="chk_bare" pos="0,40,150,32" iconSkin="skin_icon" iconPos="4,4"/>
  <radioex name="rad" pos="0,80,150,32" skin="skin_check" textY="0x3">Fixed</radioex>
  <editex name="edit" pos="0,120,150,26"/>
  <anmimg name="anim_default" pos="200,0,32,32" ani_in="skin_anim_in" ani_out="skin_anim_out"/>
  <anmimg name="anim_0" pos="240,0,32,32" ani_in="skin_anim_in" autorun="0"/>
  <anmimg name="anim_3" pos="280,0" ani_in="skin_anim_in" autorun="3"/>
  <tabctrl2 name="tabs" pos="0,160,300,140" tabWidth="100" tabHeight="36" iconSkin="skin_tab_icon">
    <page2 title="Macro" ani_in="skin_anim_in" ani_out="skin_anim_out"/>
    <page2 title="Single key" ani_in="skin_anim_in"/>
    <page title="Not a page here"/>
  </tabctrl2>
</host>)";

}  // namespace

// Each test gets a fresh session from init and loses it in cleanup, so a checked box, a typed text
// or timeline ticks never carry over into the next test.
class ExtendedControlsTest : public QObject {
    Q_OBJECT

private slots:
    // The trace capture is created before the session so that complaints raised while the layout
    // is built, such as the dropped `<page>`, are recorded.
    void init() {
        traces_ = std::make_unique<TraceCapture>();
        session_ = std::make_unique<GallerySession>(L"LAYOUT:extra", kLayout);
        QVERIFY(session_->IsCreated());
        QVERIFY(session_->Show());
        host_ = &session_->Host();
        app_ = &session_->App();
    }
    // Teardown runs in the reverse order of init: the session goes first, while the capture still
    // exists.
    void cleanup() {
        session_.reset();
        traces_.reset();
    }

    // Each row gives a control's name, the tag it reports as its own class and a base tag it must
    // also answer to.
    void classesAnswerTheirBasesTags_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("base");
        QTest::newRow("checkex") << "chk"
                                 << "checkex"
                                 << "check";
        QTest::newRow("radioex") << "rad"
                                 << "radioex"
                                 << "radio";
        QTest::newRow("editex") << "edit"
                                << "editex"
                                << "edit";
        QTest::newRow("anmimg") << "anim_default"
                                << "anmimg"
                                << "window";
        QTest::newRow("tabctrl2") << "tabs"
                                  << "tabctrl2"
                                  << "tabctrl";
    }
    void classesAnswerTheirBasesTags() {
        QFETCH(QString, name);
        QFETCH(QString, tag);
        QFETCH(QString, base);
        const kit::Control* control = host_->FindChildByName(name.toStdWString());
        QVERIFY(control);
        QCOMPARE(QString::fromStdWString(control->GetObjectClass()), tag);
        QVERIFY(control->IsClass(base.toStdWString()));
        // Every control, including anmimg whose only base is window, also answers to the root
        // class "window".
        QVERIFY(control->IsClass(L"window"));
    }

    // checkex is registered before the program controls. The test checks that
    // RegisterProgramControls leaves that entry alone, that tags keep registration order with the
    // earlier checkex first, and that unregistering empties the factory, the pre-registered
    // checkex included.
    void programControlsRegisterInOrderWithoutReplacing() {
        kit::ClassFactory factory;
        factory.Register(L"checkex", [](QWidget* parent) -> kit::Control* {
            return new kit::SCheckBox(parent);
        });
        RegisterProgramControls(factory);
        const std::vector<std::wstring> order = {L"checkex", L"shellnotifyicon", L"cbimg",
                                                 L"page2",   L"tabctrl2",        L"anmimg",
                                                 L"editex",  L"radioex"};
        QCOMPARE(factory.Tags(), order);
        // The kept entry builds a plain SCheckBox, so its class is "check" and not "checkex".
        std::unique_ptr<kit::Control> kept(factory.Create(L"checkex", nullptr));
        QCOMPARE(kept->GetObjectClass(), std::wstring(L"check"));
        UnregisterProgramControls(factory);
        QVERIFY(factory.Tags().empty());
    }

    void checkBoxTextStartsPastTheIcon() {
        auto* check = host_->FindChildByName2<SCheckBoxEx>(L"chk");
        // The icon sits at x 4, and textX 6 adds a gap after it, which gives 26. The top comes
        // from iconPos y 4.
        QCOMPARE(check->TextRect().left(), 26);
        QCOMPARE(check->TextRect().top(), 4);
        QCOMPARE(check->sizeHint(), QSize(150, 32));
        auto* radio = host_->FindChildByName2<SRadioBoxEx>(L"rad");
        // "rad" has no iconSkin, so its left is 0. Its top comes from textY "0x3", which is read
        // as 3.
        QCOMPARE(radio->TextRect().topLeft(), QPoint(0, 3));
    }

    void checkedWinsOverHover() {
        auto* check = host_->FindChildByName2<SCheckBoxEx>(L"chk");
        // Each call grabs a fresh image and reads one pixel inside the 150x32 box, so the check
        // compares what is painted and not only the state number.
        const auto pixel = [check] { return check->grab().toImage().pixel(140, 16); };
        check->setAttribute(Qt::WA_UnderMouse, false);
        check->setChecked(true);
        // Checked gives background state 7 whether or not the mouse is over the box. Unchecked and
        // hovered gives 1, and pressed gives 2.
        QCOMPARE(check->BackgroundState(), 7);
        const QRgb checked = pixel();
        check->setAttribute(Qt::WA_UnderMouse, true);
        QCOMPARE(check->BackgroundState(), 7);
        QCOMPARE(pixel(), checked);
        check->setChecked(false);
        QCOMPARE(check->BackgroundState(), 1);
        QVERIFY(pixel() != checked);
        check->setDown(true);
        QCOMPARE(check->BackgroundState(), 2);
        check->setAttribute(Qt::WA_UnderMouse, false);
    }

    void iconWithoutCheckSkinFollowsTheButtonState() {
        auto* bare = host_->FindChildByName2<SCheckBoxEx>(L"chk_bare");
        // Without a check skin, CheckIndex is -1. The icon then takes its frame from the button
        // state, which is 4 once checked, and the box still paints.
        QCOMPARE(bare->CheckIndex(), -1);
        bare->setChecked(true);
        QCOMPARE(bare->StateIndex(), 4);
        QVERIFY(!bare->grab().toImage().isNull());
    }

    // Both Return and Enter fire the event and insert nothing, while ordinary keys still type, so
    // "12" plus "3" gives "123" and two events.
    void enterIsReportedNotTyped() {
        auto* edit = host_->FindChildByName2<SEditEx>(L"edit");
        int enters = 0;
        edit->Subscribe(kit::EventKind::KeyEnter, kit::HandlerKey{&enters, "enter"},
                        [&enters](kit::Event& event) {
                            // Only an event whose numeric kind is 10000500 is counted. Returning
                            // true marks the event as handled.
                            enters += static_cast<int>(event.kind) == 10000500 ? 1 : 0;
                            return true;
                        });
        edit->SetWindowText(L"12");
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter);
        QTest::keyClicks(edit, "3");
        QCOMPARE(enters, 2);
        QCOMPARE(edit->GetWindowText(), std::wstring(L"123"));
    }

    // The click lands at x 3, near the start of the text. The cursor still stays at 5, so the
    // click only enables the edit and gives it focus.
    void aClickEnablesADisabledEditWithoutMovingTheCursor() {
        auto* edit = host_->FindChildByName2<SEditEx>(L"edit");
        edit->SetWindowText(L"12345");
        edit->setCursorPosition(5);
        edit->setEnabled(false);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, 13));
        QVERIFY(edit->isEnabled());
        QCOMPARE(edit->cursorPosition(), 5);
        QVERIFY(edit->hasFocus());
    }

    // Traced from the hover at tick 0: frames advance every 5 ticks, so frame 1 shows at 5. After
    // the leave, the in-animation still finishes, reaching frame 3 at 15. The out-animation starts
    // at frame 0 at 20, reaches frame 2 at 30 and gives way to idle at 35, when ShownState drops
    // to 0.
    void animationRunsOnHoverAndFinishesAfterLeaving() {
        auto* anim = host_->FindChildByName2<SAnimImg>(L"anim_default");
        kit::Timeline& timeline = app_->GetTimeline();
        // No autorun attribute is set, so 500 ticks pass with no run and none pending.
        timeline.Advance(500);
        QCOMPARE(anim->GetPhase(), SAnimImg::kIdle);
        QVERIFY(!anim->IsAutorunPending());
        anim->OnMouseHover();
        QCOMPARE(anim->GetPhase(), SAnimImg::kIn);
        timeline.Advance(4);
        QCOMPARE(anim->GetFrame(), 0);
        timeline.Advance(1);
        QCOMPARE(anim->GetFrame(), 1);
        anim->OnMouseLeave();
        timeline.Advance(10);
        QCOMPARE(anim->GetFrame(), 3);
        QCOMPARE(anim->GetPhase(), SAnimImg::kIn);
        timeline.Advance(5);
        QCOMPARE(anim->GetPhase(), SAnimImg::kOut);
        QCOMPARE(anim->GetFrame(), 0);
        timeline.Advance(10);
        QCOMPARE(anim->GetFrame(), 2);
        QCOMPARE(anim->ShownState(), 2);
        timeline.Advance(5);
        QCOMPARE(anim->GetPhase(), SAnimImg::kIdle);
        QCOMPARE(anim->ShownState(), 0);
    }

    // While the mouse stays, the in-animation stops on frame 3 however long the timeline runs. A
    // leave then starts the out-animation within 5 ticks.
    void animationHoldsItsLastFrameWhileHovered() {
        auto* anim = host_->FindChildByName2<SAnimImg>(L"anim_default");
        anim->OnMouseHover();
        app_->GetTimeline().Advance(300);
        QCOMPARE(anim->GetPhase(), SAnimImg::kIn);
        QCOMPARE(anim->GetFrame(), 3);
        anim->OnMouseLeave();
        app_->GetTimeline().Advance(5);
        QCOMPARE(anim->GetPhase(), SAnimImg::kOut);
    }

    // With autorun 0 the run is pending from the start and begins on the first tick. Frame 3 holds
    // until tick 20, and at tick 21 a new run starts again at frame 0, with no pause between runs.
    void autorunZeroReplaysContinuously() {
        auto* anim = host_->FindChildByName2<SAnimImg>(L"anim_0");
        kit::Timeline& timeline = app_->GetTimeline();
        QVERIFY(anim->IsAutorunPending());
        timeline.Advance(1);
        QCOMPARE(anim->GetPhase(), SAnimImg::kIn);
        timeline.Advance(19);
        QCOMPARE(anim->GetFrame(), 3);
        for (int run = 0; run < 3; ++run) {
            timeline.Advance(1);
            QCOMPARE(anim->GetPhase(), SAnimImg::kIn);
            QCOMPARE(anim->GetFrame(), 0);
            timeline.Advance(19);
            QCOMPARE(anim->GetFrame(), 3);
        }
    }

    // With autorun 3 the first run starts at tick 300 and ends by tick 320, leaving another run
    // pending. The second run starts at tick 619, back at frame 0.
    void autorunThreeReplaysThreeSecondsAfterEachRun() {
        auto* anim = host_->FindChildByName2<SAnimImg>(L"anim_3");
        QCOMPARE(anim->size(), QSize(32, 32));
        kit::Timeline& timeline = app_->GetTimeline();
        timeline.Advance(299);
        QCOMPARE(anim->GetPhase(), SAnimImg::kIdle);
        timeline.Advance(1);
        QCOMPARE(anim->GetPhase(), SAnimImg::kIn);
        QVERIFY(!anim->IsAutorunPending());
        timeline.Advance(20);
        QCOMPARE(anim->GetPhase(), SAnimImg::kIdle);
        QVERIFY(anim->IsAutorunPending());
        timeline.Advance(298);
        QCOMPARE(anim->GetPhase(), SAnimImg::kIdle);
        timeline.Advance(1);
        QCOMPARE(anim->GetPhase(), SAnimImg::kIn);
        QCOMPARE(anim->GetFrame(), 0);
    }

    // The host handler records every event that bubbles up and returns false. The final check
    // expects exactly the hover and then the leave, so frame steps send nothing to the host.
    void tabItemsAnimateOnHoverAndLeave() {
        auto* tabs = host_->FindChildByName2<STabCtrl2>(L"tabs");
        QCOMPARE(tabs->GetItemCount(), 2);
        QVERIFY(traces_->Contains("<page> in a <tabctrl2> is not a page"));
        std::vector<kit::EventKind> reachedHost;
        host_->SetEventHandler([&reachedHost](kit::Event& event) {
            reachedHost.push_back(event.kind);
            return false;
        });
        STabPage2* page = tabs->GetPage2(0);
        kit::Timeline& timeline = app_->GetTimeline();
        SendMouse(tabs->TabBar(), QEvent::MouseMove, tabs->ItemRect(0).center());
        // Hovering item 0 starts the page's in-animation, and the item's icon comes from the
        // page's ani_in skin.
        QCOMPARE(page->animState, int{STabPage2::kIn});
        QCOMPARE(tabs->ItemIcon(0).first, page->AnimIn().get());
        timeline.Advance(5);
        QCOMPARE(page->frame, 1);
        timeline.Advance(100);
        // After 105 ticks the icon holds the in-animation's last frame, 3.
        QCOMPARE(tabs->ItemIcon(0), std::make_pair(page->AnimIn().get(), 3));
        SendLeave(tabs);
        // The leave switches at once to the out skin at frame 0. Ten ticks later the state is
        // kNone and the item shows its own icon again, index 0 from the tab's iconSkin.
        QCOMPARE(tabs->ItemIcon(0), std::make_pair(page->AnimOut().get(), 0));
        timeline.Advance(5);
        QCOMPARE(page->frame, 1);
        timeline.Advance(5);
        QCOMPARE(page->animState, int{STabPage2::kNone});
        QCOMPARE(tabs->ItemIcon(0).second, 0);
        QVERIFY(tabs->ItemIcon(0).first != page->AnimOut().get());
        QCOMPARE(reachedHost,
                 (std::vector{kit::EventKind::TabItemHover, kit::EventKind::TabItemLeave}));
    }

    // Page 1 has no ani_out, yet a leave still puts it in kOut for 5 ticks. Afterwards the item
    // shows frame 1 of the tab's iconSkin, its own index.
    void aPageWithoutOutAnimationShowsItsIconAgain() {
        auto* tabs = host_->FindChildByName2<STabCtrl2>(L"tabs");
        SendMouse(tabs->TabBar(), QEvent::MouseMove, tabs->ItemRect(1).center());
        app_->GetTimeline().Advance(20);
        SendLeave(tabs);
        QCOMPARE(tabs->GetPage2(1)->animState, int{STabPage2::kOut});
        app_->GetTimeline().Advance(5);
        QCOMPARE(tabs->GetPage2(1)->animState, int{STabPage2::kNone});
        QCOMPARE(tabs->ItemIcon(1).second, 1);
    }

private:
    std::unique_ptr<TraceCapture> traces_;
    std::unique_ptr<GallerySession> session_;
    // Both pointers point into session_ and are valid only between init and cleanup.
    kit::SHostWnd* host_ = nullptr;
    kit::SApplication* app_ = nullptr;
};

// A static registration, so the test runner built from TestMain picks up this class.
static RegisterTest<ExtendedControlsTest> registration;
#include "ExtendedControlsTest.moc"
