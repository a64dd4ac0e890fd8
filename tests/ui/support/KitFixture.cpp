/*
 * Test support for the kit. GalleryFolder builds a temporary program folder holding a copy of the
 * gallery resources plus painted pictures, and points the program directory at it until it is
 * destroyed. MakeGalleryApp builds the application over that folder. GallerySession keeps the
 * order these need: folder, optional extra resource, application, then host window. TraceCapture
 * routes trace lines into a shared list, and SendMouse and SendLeave deliver synthetic input
 * directly to a widget.
 */
#include "KitFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include <pugixml.hpp>

#include "GalleryPictures.h"
#include "platform/ProgramDir.h"
#include "platform/Trace.h"
#include "ui/controls/ProgramControls.h"
#include "ui/kit/Text.h"

namespace {

// Copies files only, recursing into subfolders and recreating each file's relative path under
// `to`; it stops at the first failed copy, which includes a target that already exists.
bool CopyFolder(const QString& from, const QString& to) {
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

// The ids the gallery's layouts use, as the program's table gives them.
std::vector<kit::NamedIdTable::Entry> GalleryIds() {
    // Handed as a whole to the application's named-id table by MakeGalleryApp.
    return {{L"_name_start", 0xFFFF},
            {L"bar_side_brightness", 0x10017},
            {L"btnCancel", 0x1001A},
            {L"btnDelete", 0x1003C},
            {L"btnOK", 0x1003B},
            {L"btn_more", 0x10001},
            {L"button1st", 0x10041},
            {L"button2nd", 0x10042},
            {L"button3rd", 0x10043},
            {L"cbx_color_effect", 0x10004},
            {L"chk_macro_record", 0x10035},
            {L"edit_macro_delay_time", 0x10031},
            {L"group_name", 0x10026},
            {L"img_keyboard", 0x10003},
            {L"key_info", 0x10027},
            {L"macro_group", 0x10025},
            {L"msgtext", 0x1003F},
            {L"msgtitle", 0x1003D},
            {L"radio_direction_left_0", 0x10008},
            {L"radio_direction_right_0", 0x10009},
            {L"tab_color_effect", 0x10005},
            {L"tab_macro_mode_selection", 0x1001C},
            {L"title", 0x10000},
            {L"version", 0x10014}};
}

}  // namespace

GalleryFolder::GalleryFolder() {
    // Each step runs only if the previous one succeeded; the program directory is redirected below
    // even when valid_ ends up false.
    valid_ = dir_.isValid() && CopyFolder(QStringLiteral(VHK_GALLERY_DIR), Uires()) &&
             QDir().mkpath(Uires() + "/image") && PaintGalleryPictures(Uires() + "/image");
    platform::SetProgramDirectoryForTesting(dir_.path().toStdWString());
}

GalleryFolder::~GalleryFolder() {
    platform::SetProgramDirectoryForTesting({});
}

void GalleryFolder::AddResource(const char* type, const char* name, const char* path,
                                std::string_view content) {
    const QString file = Uires() + "/" + path;
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(content.data(), static_cast<qint64>(content.size()));
    out.close();
    // The index is reloaded and rewritten on every call, so several resources can be added one
    // after another; each call appends an element named after `type` with `name` and `path`
    // attributes.
    pugi::xml_document index;
    const std::string indexPath = (Uires() + "/uires.idx").toStdString();
    index.load_file(indexPath.c_str());
    auto entry = index.document_element().append_child(type);
    entry.append_attribute("name") = name;
    entry.append_attribute("path") = path;
    index.save_file(indexPath.c_str());
}

std::unique_ptr<kit::SApplication> MakeGalleryApp(const GalleryFolder& folder) {
    auto app = std::make_unique<kit::SApplication>(folder.Uires().toStdWString());
    app->LoadUiDef(L"uidef:xml_init");
    app->NamedIds().Set(GalleryIds());
    // With the automatic timeline off, animations advance only when the test drives them.
    app->GetTimeline().SetAutomatic(false);
    RegisterProgramControls(app->Factory());
    return app;
}

// The sink lambda holds its own shared reference to the line list rather than a pointer to this
// object.
TraceCapture::TraceCapture() : lines_(std::make_shared<std::vector<std::string>>()) {
    platform::SetTraceSink([lines = lines_](std::string_view line) { lines->emplace_back(line); });
}

TraceCapture::~TraceCapture() {
    platform::SetTraceSink({});
}

bool TraceCapture::Contains(std::string_view text) const {
    for (const auto& line : *lines_) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

GallerySession::GallerySession(const wchar_t* layout, std::string_view extraLayout) {
    if (!extraLayout.empty()) {
        // Added before the application is made from the folder.
        folder_.AddResource("layout", "extra", "layout/extra.xml", extraLayout);
    }
    app_ = MakeGalleryApp(folder_);
    host_ = std::make_unique<kit::SHostWnd>(layout);
    // Create is not attempted when the folder failed to build.
    created_ = folder_.IsValid() && host_->Create();
}

bool GallerySession::Show() {
    host_->show();
    return QTest::qWaitForWindowExposed(host_.get());
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint point) {
    // Moves carry no button; a press reports the left button both as cause and as held, a release
    // as cause only, since it is no longer held afterwards.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), button, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void SendLeave(QWidget* widget) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}
