#pragma once

#include <QEvent>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/SApplication.h"
#include "ui/kit/SHostWnd.h"

// A temporary program folder holding a copy of the gallery's resource folder ("uires") with
// its pictures painted; the program folder points at it while the fixture lives.
class GalleryFolder {
public:
    GalleryFolder();
    ~GalleryFolder();

    bool IsValid() const { return valid_; }
    QString ProgramDir() const { return dir_.path(); }
    QString Uires() const { return dir_.path() + "/uires"; }
    // Writes `content` to `path` under the resource folder and lists it as "type:name".
    void AddResource(const char* type, const char* name, const char* path,
                     std::string_view content);

private:
    QTemporaryDir dir_;
    bool valid_ = false;
};

// The kit's application object over the gallery's resource folder, with the UI definition and
// the named ids loaded, the program's controls registered and the timeline driven by the test.
std::unique_ptr<kit::SApplication> MakeGalleryApp(const GalleryFolder& folder);

// Collects the trace lines written while it lives.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    bool Contains(std::string_view text) const;
    std::size_t Count() const { return lines_->size(); }

private:
    std::shared_ptr<std::vector<std::string>> lines_;
};

// A gallery folder, the application over it and one host window built from `layout`. An extra
// layout given as XML is listed first as "LAYOUT:extra".
class GallerySession {
public:
    explicit GallerySession(const wchar_t* layout = L"LAYOUT:gallery",
                            std::string_view extraLayout = {});

    GalleryFolder& Folder() { return folder_; }
    kit::SApplication& App() { return *app_; }
    kit::SHostWnd& Host() { return *host_; }
    bool IsCreated() const { return created_; }
    // Shows the host and waits until it is on the (offscreen) screen.
    bool Show();

private:
    GalleryFolder folder_;
    std::unique_ptr<kit::SApplication> app_;
    std::unique_ptr<kit::SHostWnd> host_;
    bool created_ = false;
};

// Mouse input sent straight to a widget, as the window system would deliver it.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint point);
void SendLeave(QWidget* widget);
