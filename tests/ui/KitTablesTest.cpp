// The kit's tables: resource index, the choice of picture files, named ids, strings, colours,
// skins, translators, the class factory, subscriptions and the timeline.
#include <QBuffer>
#include <QTest>

#include <climits>

#include "KitFixture.h"
#include "TestMain.h"
#include "ui/kit/EventSet.h"
#include "ui/kit/PictureFile.h"
#include "ui/kit/SWindow.h"
#include "ui/kit/Text.h"
#include "ui/kit/WindowPlacement.h"

class KitTablesTest : public QObject {
    Q_OBJECT

private slots:
    // The same resource is found by a type and a name or by one "type:name" string, and case is
    // ignored in both parts; an unknown name or a string with no colon gives an empty path rather
    // than an error.
    void resourcesAreFoundWithoutRegardToCase() {
        GalleryFolder folder;
        auto app = MakeGalleryApp(folder);
        const auto& resources = app->Resources();
        QVERIFY(!resources.FilePath(L"LAYOUT", L"Gallery").empty());
        QCOMPARE(resources.FilePath(L"layout:gallery"), resources.FilePath(L"LAYOUT:GALLERY"));
        QVERIFY(resources.FilePath(L"layout:nothing").empty());
        QVERIFY(resources.FilePath(L"no-colon").empty());
    }

    void damagedIndexGivesNoResources_data() {
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("trace");
        // The index breaks off inside an element, so it does not parse at all and no entry loads.
        QTest::newRow("not xml") << QByteArray("<resource><layout") << 0
                                 << QByteArray("not loaded");
        // Only 'b' has both a name and a path; 'a' is skipped with a trace while 'b' still loads,
        // so one bad entry costs only itself and the count is 1.
        QTest::newRow("entry without path")
            << QByteArray("<resource><layout name='a'/><layout name='b' path='b.xml'/></resource>")
            << 1 << QByteArray("lacks a name or a path");
    }
    void damagedIndexGivesNoResources() {
        QFETCH(QByteArray, index);
        QFETCH(int, count);
        QFETCH(QByteArray, trace);
        QTemporaryDir dir;
        // Load is given the folder and reads the index from "uires.idx" inside it, so the damaged
        // text is written under that name.
        QFile file(dir.path() + "/uires.idx");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(index);
        file.close();
        // The capture is made before Load so that the messages Load emits while reading are
        // caught.
        TraceCapture traces;
        kit::ResourceIndex resources;
        resources.Load(dir.path().toStdWString());
        QCOMPARE(static_cast<int>(resources.Count()), count);
        QVERIFY(traces.Contains(trace.toStdString()));
    }

    void missingIndexIsTraced() {
        TraceCapture traces;
        kit::ResourceIndex resources;
        // A folder that does not exist makes Load return false and leave a trace, with no
        // resources.
        QVERIFY(!resources.Load(L"/nonexistent-folder"));
        QVERIFY(traces.Contains("resource index"));
    }

    void namedIdsWorkBothWays() {
        kit::NamedIdTable ids;
        // The table maps names to ids and back; lookups by name are case sensitive, so "btnok"
        // finds nothing and gives 0.
        ids.Set({{L"btnOK", 0x1003B}, {L"_name_start", 0xFFFF}, {L"btnCancel", 0x1001A}});
        QCOMPARE(ids.IdOf(L"btnOK"), 0x1003B);
        QCOMPARE(ids.IdOf(L"btnok"), 0);
        QCOMPARE(ids.NameOf(0x1001A), std::wstring(L"btnCancel"));
        // An id with no name gives an empty string, not a throw.
        QVERIFY(ids.NameOf(1).empty());
    }

    void valueTablesResolve() {
        GalleryFolder folder;
        auto app = MakeGalleryApp(folder);
        QCOMPARE(app->Strings().At(0), std::wstring(L"vhk-kit-gallery"));
        // An index past the end of the string table gives an empty string.
        QVERIFY(app->Strings().At(99).empty());
        // A name in the table resolves to its value, while text that is not a name comes back
        // unchanged.
        QCOMPARE(app->ResolveString(L"keyboard_coords"), std::wstring(L"uires/coords/keys.xml"));
        QCOMPARE(app->ResolveString(L"plain.xml"), std::wstring(L"plain.xml"));
        QCOMPARE(app->ResolveColor(L"accent").value(), QColor(0x2f, 0x6f, 0xdf));
        // A colour is a table name or "#" with hex bytes; the fourth byte is the alpha, so
        // "#10203040" gives red 0x10, green 0x20, blue 0x30 and alpha 0x40, while "#12" is too
        // short and gives no colour.
        QCOMPARE(app->ResolveColor(L"#10203040").value(), QColor(0x10, 0x20, 0x30, 0x40));
        QVERIFY(!app->ResolveColor(L"#12").has_value());
        QVERIFY(!app->ResolveColor(L"nothing").has_value());
    }

    void skinsComeFromTheTableOrAnImage() {
        GalleryFolder folder;
        auto app = MakeGalleryApp(folder);
        // A name in the skin table gives a skin with that entry's states; judging by the test
        // below, Size is the size of one state, not of the whole image.
        const auto check = app->FindSkin(L"skin_check");
        QVERIFY(check);
        QCOMPARE(check->StateCount(), 8);
        QCOMPARE(check->Size(), QSize(150, 32));
        // A reference to an image that is not a skin name still gives a skin, made of that image
        // as one state.
        const auto image = app->FindSkin(L"main:tab_head_png");
        QVERIFY(image);
        QCOMPARE(image->StateCount(), 1);
        TraceCapture traces;
        QVERIFY(!app->FindSkin(L"no_such_skin"));
        QVERIFY(traces.Contains("no skin"));
    }

    void aSkinLoadsItsImageWhenFirstAskedFor() {
        pugi::xml_document table;
        // 'used' splits its image into 2 states, 'unused' is never asked for, 'broken' points at
        // an image the loader cannot give, and the last entry has no name.
        QVERIFY(
            table.load_string("<skin><imglist name='used' src='main:used_png' states='2'/>"
                              "<imglist name='unused' src='main:unused_png'/>"
                              "<imglist name='broken' src='main:none_png'/>"
                              "<imglist src='main:used_png'/></skin>"));
        std::vector<std::wstring> loaded;
        kit::SkinPool pool;
        TraceCapture traces;
        // The loader records each reference it is asked for and returns a null pixmap for
        // "main:none_png" and a 40 by 10 one for anything else.
        pool.Load(table.document_element(), [&loaded](std::wstring_view reference) {
            loaded.emplace_back(reference);
            QPixmap image;
            if (reference != L"main:none_png") {
                image = QPixmap(40, 10);
            }
            return image;
        });
        // The nameless entry is traced while Load runs, yet no image has been asked for at that
        // point.
        QVERIFY(traces.Contains("has no name"));
        QVERIFY(loaded.empty());
        const auto used = pool.Find(L"used");
        QVERIFY(used);
        // The 40 pixel wide image holds 2 states, so one state is 20 by 10.
        QCOMPARE(used->Size(), QSize(20, 10));
        // A second Find returns the same skin, and the loader is not called again for it.
        QCOMPARE(pool.Find(L"used"), used);
        // A null image from the loader makes Find give no skin and trace the name.
        QVERIFY(!pool.Find(L"broken"));
        QVERIFY(traces.Contains("skin 'broken' has no image"));
        QVERIFY(!pool.Find(L"nothing"));
        // Each skin that was found reached the loader once; 'unused' was never loaded and an
        // unknown name never reaches the loader.
        QCOMPARE(loaded, (std::vector<std::wstring>{L"main:used_png", L"main:none_png"}));
    }

    void picturesAt2xGiveWayToTheir1xTwinOnNormalScreens_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qreal>("screenRatio");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("twin at 1") << "a@2x.png" << 1.0 << "a.png" << 1.0;
        QTest::newRow("twin at 1.25") << "a@2x.png" << 1.25 << "a.png" << 1.0;
        QTest::newRow("2x at 1.5") << "a@2x.png" << 1.5 << "a@2x.png" << 2.0;
        QTest::newRow("2x at 2") << "a@2x.png" << 2.0 << "a@2x.png" << 2.0;
        QTest::newRow("2x at 3") << "a@2x.png" << 3.0 << "a@2x.png" << 2.0;
        QTest::newRow("no twin at 1") << "b@2x.png" << 1.0 << "b@2x.png" << 2.0;
        QTest::newRow("1x picture at 2") << "c.png" << 2.0 << "c.png" << 1.0;
        QTest::newRow("marker in a folder name") << "d@2x.d/c.png" << 1.0 << "d@2x.d/c.png" << 1.0;
    }
    void picturesAt2xGiveWayToTheir1xTwinOnNormalScreens() {
        QFETCH(QString, file);
        QFETCH(qreal, screenRatio);
        QFETCH(QString, chosen);
        QFETCH(qreal, ratio);
        QTemporaryDir dir;
        // The files are left empty, so the choice rests on which names exist.
        QDir().mkpath(dir.path() + "/d@2x.d");
        for (const char* name :
             {"a@2x.png", "a.png", "b@2x.png", "c.png", "d@2x.d/c.png", "d.d/c.png"}) {
            QFile(dir.path() + "/" + name).open(QIODevice::WriteOnly);
        }
        const kit::PictureFile picture =
            kit::ChoosePictureFile(dir.path() + "/" + file, screenRatio);
        QCOMPARE(picture.path, dir.path() + "/" + chosen);
        QCOMPARE(picture.ratio, ratio);
    }

    void imagesAreLoadedAtTheScreensRatio() {
        GalleryFolder folder;
        // Encodes a filled image as PNG bytes, in the string form AddResource takes.
        const auto png = [](QSize size, QColor colour) {
            QImage image(size, QImage::Format_ARGB32);
            image.fill(colour);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes.toStdString();
        };
        // The resource points at the 2x file, and its 1x twin sits beside it on disk without an
        // entry of its own; the two differ in colour so the pixel shows which file was read.
        folder.AddResource("main", "pair_png", "image/pair@2x.png", png({40, 20}, Qt::blue));
        folder.AddResource("main", "only2x_png", "image/only2x@2x.png", png({40, 20}, Qt::blue));
        QFile twinFile(folder.Uires() + "/image/pair.png");
        QVERIFY(twinFile.open(QIODevice::WriteOnly));
        twinFile.write(QByteArray::fromStdString(png({20, 10}, Qt::red)));
        twinFile.close();
        auto app = MakeGalleryApp(folder);
        // The offscreen screen has a ratio of 1; the test runs again with QT_SCALE_FACTOR=2.
        const bool sharp = qApp->devicePixelRatio() >= 1.5;
        const QPixmap pair = app->LoadImage(L"main:pair_png");
        QCOMPARE(pair.devicePixelRatio(), sharp ? 2.0 : 1.0);
        // Either file gives the same logical size: 40 by 20 at ratio 2, or 20 by 10 at ratio 1.
        QCOMPARE(pair.deviceIndependentSize(), QSizeF(20, 10));
        QCOMPARE(pair.toImage().pixelColor(0, 0), QColor(sharp ? Qt::blue : Qt::red));
        const QPixmap only2x = app->LoadImage(L"main:only2x_png");
        // With no twin, the 2x file keeps ratio 2 even on a screen of ratio 1.
        QCOMPARE(only2x.devicePixelRatio(), 2.0);
        QCOMPARE(only2x.deviceIndependentSize(), QSizeF(20, 10));
    }

    void damagedTranslatorsArePartialOrAbsent_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("texts");
        QTest::addColumn<QByteArray>("trace");
        // -1 in the texts column stands for no translator at all; broken XML, a missing <language>
        // root and a missing name each lose the whole translator.
        QTest::newRow("not xml") << QByteArray("<language name='x'><context>") << -1
                                 << QByteArray("malformed");
        QTest::newRow("no language element")
            << QByteArray("<lang name='x'/>") << -1 << QByteArray("no <language>");
        QTest::newRow("no name") << QByteArray("<language><context/></language>") << -1
                                 << QByteArray("has no name");
        // An item with no source is skipped with a trace, and the next item still counts.
        QTest::newRow("item without source") << QByteArray(
                                                    "<language name='x'><context><item dst='a'/>"
                                                    "<item src='b' dst='c'/></context></language>")
                                             << 1 << QByteArray("item without a source");
    }
    void damagedTranslatorsArePartialOrAbsent() {
        QFETCH(QByteArray, document);
        QFETCH(int, texts);
        QFETCH(QByteArray, trace);
        GalleryFolder folder;
        folder.AddResource("translator", "damaged", "translator/damaged.xml",
                           document.toStdString());
        auto app = MakeGalleryApp(folder);
        TraceCapture traces;
        const auto translator = app->LoadTranslator(L"damaged");
        // A null translator is mapped to -1 so it compares against the same column as a text
        // count.
        QCOMPARE(translator ? static_cast<int>(translator->Count()) : -1, texts);
        QVERIFY(traces.Contains(trace.toStdString()));
    }

    void settingALanguageDropsTheOthers() {
        GalleryFolder folder;
        auto app = MakeGalleryApp(folder);
        auto& manager = app->Translators();
        manager.Install(app->LoadTranslator(L"lang_cn"));
        QCOMPARE(manager.Translate(L"gallery", L"Keys"), std::wstring(L"按键"));
        QCOMPARE(manager.Translate(L"gallery", L"Hello"), std::wstring(L"你好"));
        // Texts are looked up by context and source; with the empty context nothing matches and
        // the source comes back as it is.
        QCOMPARE(manager.Translate(L"", L"Keys"), std::wstring(L"Keys"));
        // Setting a language drops the translators installed for others, so only the English one
        // is left after it is installed, and the count is 1.
        manager.SetLanguage(L"en");
        manager.Install(app->LoadTranslator(L"lang_en"));
        QCOMPARE(static_cast<int>(manager.Count()), 1);
        QCOMPARE(manager.Translate(L"gallery", L"Keys"), std::wstring(L"Keys"));
    }

    void factoryNeverReplacesAClass() {
        kit::ClassFactory factory;
        // Register<T> files the class under its own tag, and Tags keeps the order of registration.
        QVERIFY(factory.Register<kit::SWindow>());
        QVERIFY(factory.Register<kit::SStatic>());
        // A second class under a tag already taken is refused, and the first class stays: "window"
        // still makes a window below.
        QVERIFY(!factory.Register(
            L"window", [](QWidget* parent) -> kit::Control* { return new kit::SStatic(parent); }));
        const std::vector<std::wstring> order = {L"window", L"text"};
        QCOMPARE(factory.Tags(), order);
        // With no parent the caller owns the made control, so it is held in a unique_ptr.
        std::unique_ptr<kit::Control> made(factory.Create(L"window", nullptr));
        QCOMPARE(made->GetObjectClass(), std::wstring(L"window"));
        QVERIFY(!factory.Create(L"nothing", nullptr));
        QVERIFY(factory.Unregister(L"window"));
        QVERIFY(!factory.Has(L"window"));
    }

    void aHandlerIsSubscribedOnce() {
        struct Owner {
            int calls = 0;
            // Counts the call and returns false through the comma operator.
            bool Count(kit::Event&) { return ++calls, false; }
            bool Other(kit::Event&) { return false; }
        } owner, second;
        kit::EventSet events;
        // The key pairs an object with a member function, and duplicates are judged by the key
        // alone: the same handler under another member or another object is accepted, and so is
        // the same key under another event kind.
        const auto key = kit::HandlerKey::Of(&owner, &Owner::Count);
        const auto handler = [&owner](kit::Event& e) { return owner.Count(e); };
        QVERIFY(events.Subscribe(kit::EventKind::Command, key, handler));
        QVERIFY(!events.Subscribe(kit::EventKind::Command, key, handler));
        QVERIFY(events.Subscribe(kit::EventKind::Command,
                                 kit::HandlerKey::Of(&owner, &Owner::Other), handler));
        QVERIFY(events.Subscribe(kit::EventKind::Command,
                                 kit::HandlerKey::Of(&second, &Owner::Count), handler));
        QVERIFY(events.Subscribe(kit::EventKind::TextChange, key, handler));
        // Command holds three subscriptions: (owner, Count), (owner, Other) and (second, Count).
        // Unsubscribing by a key removes only that one.
        QCOMPARE(events.Count(kit::EventKind::Command), std::size_t{3});
        QVERIFY(events.Unsubscribe(kit::EventKind::Command, key));
        QCOMPARE(events.Count(kit::EventKind::Command), std::size_t{2});
    }

    void timelineRunsEachHandlerOncePerFrame() {
        struct Counter : kit::ITimelineHandler {
            int frames = 0;
            kit::Timeline* timeline = nullptr;
            Counter* victim = nullptr;
            // First removes second from the timeline during its own frame.
            void OnNextFrame() override {
                ++frames;
                if (victim) {
                    timeline->Unregister(victim);
                }
            }
        } first, second;
        kit::Timeline timeline;
        timeline.SetAutomatic(false);
        first.timeline = &timeline;
        first.victim = &second;
        timeline.Register(&first);
        // A second registration of the same handler adds nothing, so first runs 3 times in 3
        // frames, not 6.
        timeline.Register(&first);
        timeline.Register(&second);
        // First was registered before second and unregisters it in the first frame, so second
        // never runs: a handler removed during a frame is skipped in that frame too.
        timeline.Advance(3);
        QCOMPARE(first.frames, 3);
        QCOMPARE(second.frames, 0);
    }

    void integersParseAsLayoutsWriteThem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("valid");
        // Leading blanks, a sign and a "0x" prefix are read, and reading stops at the first
        // character that is not a digit; text with no digits gives no value.
        QTest::newRow("decimal") << "12" << 12 << true;
        QTest::newRow("blanks and sign") << "  -5" << -5 << true;
        QTest::newRow("hex") << "0x1F" << 31 << true;
        QTest::newRow("stops at a letter") << "7px" << 7 << true;
        QTest::newRow("no digits") << "abc" << 0 << false;
        QTest::newRow("empty") << "" << 0 << false;
        QTest::newRow("blanks only") << "   " << 0 << false;
        // Out of range values clamp rather than fail: 2147483648 is one past INT_MAX, and
        // -0x100000000 is -4294967296, below INT_MIN.
        QTest::newRow("too large clamps") << "99999999999" << INT_MAX << true;
        QTest::newRow("just too large clamps") << "2147483648" << INT_MAX << true;
        QTest::newRow("too small clamps") << "-0x100000000" << INT_MIN << true;
        // The leading 0 is read as the number, and "x" followed by no hex digit ends it there.
        QTest::newRow("hex prefix without digits") << "0xg" << 0 << true;
    }
    void integersParseAsLayoutsWriteThem() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(bool, valid);
        const auto parsed = kit::ParseInt(text.toStdWString());
        QCOMPARE(parsed.has_value(), valid);
        // value_or(0) lets the rows with no value compare against 0.
        QCOMPARE(parsed.value_or(0), value);
    }

    void windowsCentreOverAnAreaAndStayInside_data() {
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QRect>("within");
        QTest::addColumn<QPoint>("position");
        // The window is 100 by 50, so centring in 400 by 300 gives ((400-100)/2, (300-50)/2) =
        // (150, 125).
        QTest::newRow("middle of the work area")
            << QRect(0, 0, 400, 300) << QRect(0, 0, 400, 300) << QPoint(150, 125);
        QTest::newRow("over an owner")
            << QRect(100, 100, 200, 100) << QRect(0, 0, 800, 600) << QPoint(150, 125);
        // 700 + (100-100)/2 = 700, and the window's right edge lands at 800, just inside the area.
        QTest::newRow("owner near the right edge")
            << QRect(700, 0, 100, 100) << QRect(0, 0, 800, 600) << QPoint(700, 25);
        // The centred y is -200 + 25 = -175, which is pulled down to the area's top, 0.
        QTest::newRow("owner above the top edge")
            << QRect(0, -200, 100, 100) << QRect(0, 0, 800, 600) << QPoint(0, 0);
        // A window wider and taller than the area is placed at the area's top left.
        QTest::newRow("larger than the area keeps its top left inside")
            << QRect(0, 0, 60, 20) << QRect(10, 20, 60, 20) << QPoint(10, 20);
    }
    void windowsCentreOverAnAreaAndStayInside() {
        QFETCH(QRect, over);
        QFETCH(QRect, within);
        QFETCH(QPoint, position);
        QWidget window;
        // The window is sized first, since the position is worked out from the window's size.
        window.resize(100, 50);
        kit::CentreWindow(window, over, within);
        QCOMPARE(window.pos(), position);
    }
};

static RegisterTest<KitTablesTest> registration;
#include "KitTablesTest.moc"
