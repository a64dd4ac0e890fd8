// The resource folder as the build leaves it: every resource the program asks for is there,
// every picture a layout or skin names exists and is used, the named ids are the program's,
// and the keyboard's coordinates name real keys.
#include <QFile>
#include <QImage>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "KitFixture.h"
#include "TestMain.h"
#include "UiresFixture.h"
#include "keymap/KeyCodeTable.h"
#include "ui/controls/CoordKey.h"
#include "ui/kit/Text.h"
#include "uires/NamedIds.h"

namespace {

using kit::Widen;

// Layout attributes whose value is a skin of the skin table or an image "type:name".
const std::set<std::string> kPictureAttributes = {
    "skin",    "bg",       "chking",    "chked",   "iconSkin",  "tabSkin", "tabHeadBgSkin",
    "btnSkin", "itemSkin", "bkgndSkin", "posSkin", "thumbSkin", "ani_in",  "ani_out"};

// The pictures that the resource set must hold although no layout draws them: the keyboard
// control does not draw the pressed state of a key.
const std::set<std::wstring> kUndrawnPictures = {L"main:img_keboard_pressed_png"};

// Lower-cases character by character with towlower, so a layout's reference and an index entry
// match even when they differ only in case.
std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), ::towlower);
    return text;
}

// Every picture reference of the layouts (directly or through a skin) and every skin name.
struct PictureUse {
    std::set<std::wstring> images;  // lower-case "type:name"
    std::set<std::wstring> skins;
};

// Reads the skin table into a name-to-src map, then scans every element of the three layouts of
// kLayouts for the attributes of kPictureAttributes. Each value is recorded as a skin name
// whatever it is, and as an image either through its skin's src or, when no skin has that name, as
// itself. Example: bg="main:State_OK_png" with no such skin adds "main:State_OK_png" to skins and
// "main:state_ok_png" to images.
PictureUse CollectPictureUse(kit::SApplication& app) {
    PictureUse use;
    pugi::xml_document skins;
    app.LoadXml(skins, L"values:skin");
    std::map<std::wstring, std::wstring> skinImage;
    for (const auto& skin : skins.document_element().children()) {
        // With two skins of one name, the later one's src wins, because operator[] overwrites.
        skinImage[Widen(skin.attribute("name").value())] = Widen(skin.attribute("src").value());
    }
    for (const wchar_t* layout : kLayouts) {
        pugi::xml_document document;
        app.LoadXml(document, layout);
        for (const auto& element : AllElements(document)) {
            for (const auto& attribute : element.attributes()) {
                if (!kPictureAttributes.count(attribute.name())) {
                    continue;
                }
                const std::wstring value = Widen(attribute.value());
                const auto skin = skinImage.find(value);
                use.skins.insert(value);
                use.images.insert(Lower(skin == skinImage.end() ? value : skin->second));
            }
        }
    }
    // No layout attribute names this icon, so without it the unused-picture check would flag it.
    use.images.insert(L"icon:icon_logo");  // the tray icon and the window icon
    return use;
}

// Thirteen named resources plus thirty-six pictures of the "main" type, 49 in all, the count
// everyResourceOfTheSetIsThere checks.
std::vector<std::wstring> RequiredResources() {
    std::vector<std::wstring> names = {
        L"UIDEF:XML_INIT",     L"LAYOUT:XML_MAINWND", L"LAYOUT:macro",    L"LAYOUT:SYS_XML_MSGBOX",
        L"values:string",      L"values:color",       L"values:skin",     L"ICON:ICON_LOGO",
        L"translator:lang_cn", L"translator:lang_en", L"SMENU:menu_tray", L"SMENUEX:menu_more",
        L"kb_macro:bg_png"};
    for (const wchar_t* picture : {L"table_main_bg_png",
                                   L"table_main_icon_png",
                                   L"state_func_bg_png",
                                   L"state_funcc_bg_png",
                                   L"ioc_func_macro_png",
                                   L"ioc_func_rgb_png",
                                   L"cbox_profile_normal_png",
                                   L"cbox_profile_selected_png",
                                   L"cbox_profile_ico_png",
                                   L"img_keboard_normal_png",
                                   L"img_keboard_checked_png",
                                   L"img_keboard_pressed_png",
                                   L"img_keboard_floating_png",
                                   L"win_macro_bg_png",
                                   L"bg_macr_keys_png",
                                   L"state_del_png",
                                   L"state_add_png",
                                   L"state_capture_png",
                                   L"state_import_png",
                                   L"state_export_png",
                                   L"state_up_png",
                                   L"state_down_png",
                                   L"state_record_png",
                                   L"state_ok_png",
                                   L"state_cancel_png",
                                   L"bg_macro_group_png",
                                   L"image_bg_macro_content_png",
                                   L"bg_progress_bg_png",
                                   L"bg_progress_pos_png",
                                   L"state_progres_thum_png",
                                   L"icon_color_effects_png",
                                   L"state_color_effects_png",
                                   L"state_color_select_png",
                                   L"state_clear_png",
                                   L"more_menu_png",
                                   L"img_keboard_demo_png"}) {
        // For example, "state_ok_png" becomes "main:state_ok_png".
        names.push_back(std::wstring(L"main:") + picture);
    }
    return names;
}

// The filter type of each row of an RGBA or palette PNG file; empty when the file is neither.
std::vector<int> RowFilters(const QString& path) {
    // An unreadable file gives no filters, which fails the row count check for any picture of
    // non-zero height.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    // Reads the 4-byte big-endian number at an offset, the form of PNG chunk lengths and IHDR
    // sizes.
    const auto number = [&bytes](qsizetype at) {
        return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at));
    };
    quint32 width = 0;
    quint32 height = 0;
    quint32 pixelBits = 0;
    QByteArray stream;
    // Starts past the 8-byte signature. Each chunk is 4 bytes of length, 4 of type, the data and a
    // 4-byte CRC, hence the step of 12 plus length. The scan stops once fewer than 12 bytes
    // remain.
    for (qsizetype at = 8; at + 12 <= bytes.size();) {
        const quint32 length = number(at);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "IHDR") {
            width = number(at + 8);
            height = number(at + 12);
            // Bit depth sits at IHDR data offset 8 and colour type at offset 9. Type 6 (RGBA) has
            // four channels and type 3 (palette) one. Any other type gives 0 channels, so
            // pixelBits stays 0 and no filters are returned.
            const int channels = bytes[at + 17] == 6 ? 4 : bytes[at + 17] == 3 ? 1 : 0;
            pixelBits = static_cast<quint32>(bytes[at + 16] * channels);
        } else if (type == "IDAT") {
            // The image's compressed stream may be split over several IDAT chunks, so their data
            // is joined in order.
            stream += bytes.mid(at + 8, length);
        }
        at += 12 + static_cast<qsizetype>(length);
    }
    // Each row is one filter byte plus the pixel bytes rounded up. Example: 8-bit RGBA, width 10
    // gives 32 * 10 = 320 bits, (320 + 7) / 8 = 40, so 41 bytes a row.
    const quint32 rowBytes = 1 + (pixelBits * width + 7) / 8;
    QByteArray sized(4, '\0');
    // qUncompress wants the expected size as a 4-byte big-endian prefix before the zlib stream, so
    // the full decoded size, rowBytes times height, is put in front.
    qToBigEndian<quint32>(rowBytes * height, sized.data());
    const QByteArray pixels = qUncompress(sized + stream);
    std::vector<int> filters;
    // The first byte of each row is its filter type. The zero checks keep an unsupported or empty
    // header from producing filters.
    for (qsizetype row = 0; pixelBits && width && row < pixels.size(); row += rowBytes) {
        filters.push_back(pixels[row]);
    }
    return filters;
}

QString Q(const std::wstring& text) {
    return kit::ToQString(text);
}

}  // namespace

class ResourceSetTest : public QObject {
    Q_OBJECT

private slots:
    // Each name must resolve to a non-empty path and that file must exist. The count check fails
    // first if an entry is added to or dropped from RequiredResources.
    void everyResourceOfTheSetIsThere() {
        UiresSession session;
        const auto required = RequiredResources();
        QCOMPARE(required.size(), 13u + 36u);
        for (const std::wstring& name : required) {
            const std::wstring path = session.App().Resources().FilePath(name);
            QVERIFY2(!path.empty(), qPrintable(Q(name)));
            QVERIFY2(QFile::exists(Q(path)), qPrintable(Q(path)));
        }
    }

    // Walks the PNG entries of uires.idx. Each must load, must have one filter byte per row, all
    // zero, and an @2x picture must have a 1x twin of exactly half its size. Because RowFilters
    // returns nothing for other colour types, each PNG must be RGBA or palette to pass.
    void everyPictureLoadsUnfilteredAndA2xOneHasItsTwin() {
        UiresSession session;
        pugi::xml_document index;
        QVERIFY(index.load_file((UiresDir() + "/uires.idx").toStdString().c_str()));
        int pictures = 0;
        for (const auto& entry : index.document_element().children()) {
            const QString path = QString::fromUtf8(entry.attribute("path").value());
            if (!path.endsWith(".png")) {
                continue;
            }
            const QImage picture(UiresDir() + "/" + path);
            QVERIFY2(!picture.isNull(), qPrintable(path));
            ++pictures;
            // Rows without a filter decode in less than half the work.
            const std::vector<int> filters = RowFilters(UiresDir() + "/" + path);
            QCOMPARE(filters.size(), static_cast<std::size_t>(picture.height()));
            QVERIFY2(std::all_of(filters.begin(), filters.end(), [](int f) { return f == 0; }),
                     qPrintable(path));
            // Normal screens load the twin drawn at 1x.
            if (path.endsWith("@2x.png")) {
                const QString twin = QString(path).replace("@2x.png", ".png");
                QCOMPARE(QImage(UiresDir() + "/" + twin).size() * 2, picture.size());
            }
        }
        // Guards against an index that lists too few pictures, where the per-picture checks would
        // pass with nothing to check.
        QVERIFY(pictures >= 38);
    }

    // Crisp at 200 %: every picture the windows draw is drawn at 2x as well (the kit loads its
    // 1x twin on normal screens). The desktop's icon has its own fixed size.
    void everyPictureHasItsTwoTimesVersion() {
        pugi::xml_document index;
        QVERIFY(index.load_file((UiresDir() + "/uires.idx").toStdString().c_str()));
        for (const auto& entry : index.document_element().children()) {
            const QString path = QString::fromUtf8(entry.attribute("path").value());
            // Entries whose element name is "icon" are exempt; every other PNG must be an @2x file
            // that exists.
            if (path.endsWith(".png") && std::string_view(entry.name()) != "icon") {
                QVERIFY2(path.endsWith("@2x.png"), qPrintable(path));
                QVERIFY2(QFile::exists(UiresDir() + "/" + path), qPrintable(path));
            }
        }
    }

    // Checks three ways. Each attribute value gathered from the layouts must be found by FindSkin.
    // Each PNG of the index must be referenced by some layout or listed in kUndrawnPictures. Each
    // skin of the table must be named by a layout.
    void everyPictureNamedIsThereAndEveryPictureIsUsed() {
        UiresSession session;
        const PictureUse use = CollectPictureUse(session.App());
        for (const std::wstring& skin : use.skins) {
            QVERIFY2(session.App().FindSkin(skin) != nullptr, qPrintable(Q(skin)));
        }
        pugi::xml_document index;
        index.load_file((UiresDir() + "/uires.idx").toStdString().c_str());
        for (const auto& entry : index.document_element().children()) {
            if (!QString::fromUtf8(entry.attribute("path").value()).endsWith(".png")) {
                continue;
            }
            // The reference is the entry's element name and its name attribute, e.g. <main
            // name="state_ok_png"/> gives "main:state_ok_png". It is lower-cased only for the
            // layout lookup; kUndrawnPictures is matched exactly.
            const std::wstring reference =
                Widen(entry.name()) + L":" + Widen(entry.attribute("name").value());
            QVERIFY2(use.images.count(Lower(reference)) || kUndrawnPictures.count(reference),
                     qPrintable("unused picture " + Q(reference)));
        }
        // And every skin of the table is used by a layout.
        pugi::xml_document skins;
        session.App().LoadXml(skins, L"values:skin");
        for (const auto& skin : skins.document_element().children()) {
            const std::wstring name = Widen(skin.attribute("name").value());
            QVERIFY2(use.skins.count(name), qPrintable("unused skin " + Q(name)));
        }
    }

    // The table must have 69 entries, start with "_name_start" at 0xFFFF, be sorted (pairs compare
    // by name, then id) and give each name its own id, since the set's size equals the table's
    // only when no id repeats.
    void namedIdTableIsTheProgramsOwn() {
        const auto& table = uires::NamedIds();
        QCOMPARE(table.size(), 69u);
        QCOMPARE(table.front().first, std::wstring(L"_name_start"));
        QCOMPARE(table.front().second, 0xFFFF);
        QVERIFY(std::is_sorted(table.begin(), table.end()));
        std::set<int> ids;
        for (const auto& [name, id] : table) {
            ids.insert(id);
        }
        QCOMPARE(ids.size(), table.size());
        // A few pairs that the code compares by value.
        const std::map<std::wstring, int> spotChecks = {{L"btnDelete", 65596},
                                                        {L"tab_macro_mode_selection", 65564},
                                                        {L"chk_macro_realy_delay", 65586},
                                                        {L"version", 0x10014},
                                                        {L"btn_more", 0x10001}};
        // A spot check only applies when its name is in the table; a name missing from the table
        // passes here, and only the size check would notice.
        for (const auto& [name, id] : table) {
            const auto check = spotChecks.find(name);
            QVERIFY(check == spotChecks.end() || check->second == id);
        }
    }

    // Loads the keyboard coordinates and checks that there are 104 keys, all on page 0x07. Each
    // must be found in KeyCodeTable under the same name, appear once, lie inside normal.png and
    // overlap no key read before it, so each pair is compared once.
    void coordinatesNameRealKeysInsideThePicture() {
        const auto keys =
            LoadCoordKeys((UiresDir() + "/keyboard/coords.xml").toStdWString(), 0x00FFFFFF);
        QCOMPARE(keys.size(), 104u);  // a full-size keyboard
        const QImage picture(UiresDir() + "/keyboard/normal.png");
        std::set<int> ids;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const CoordKey& key = keys[i];
            QCOMPARE(key.page, 0x07);
            const KeyCodeRow& row =
                KeyCodeTable::Find(static_cast<uint16_t>(key.page), static_cast<uint16_t>(key.id));
            QVERIFY2(!row.name.empty(), qPrintable(QString::number(key.id, 16)));
            QCOMPARE(key.name, std::wstring(row.name));
            QVERIFY2(ids.insert(key.id).second, "a key appears twice");
            // QRect takes a width and height, so right and bottom become differences: left 10,
            // right 40 gives width 30.
            const QRect rect(key.rect.left, key.rect.top, key.rect.right - key.rect.left,
                             key.rect.bottom - key.rect.top);
            QVERIFY(picture.rect().contains(rect));
            for (std::size_t j = 0; j < i; ++j) {
                const auto& other = keys[j].rect;
                const QRect previous(other.left, other.top, other.right - other.left,
                                     other.bottom - other.top);
                QVERIFY2(!rect.intersects(previous), qPrintable(Q(key.name)));
            }
        }
    }
};

static RegisterTest<ResourceSetTest> registerResourceSetTest;

#include "ResourceSetTest.moc"
