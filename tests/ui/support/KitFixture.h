#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/SApplication.h"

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
