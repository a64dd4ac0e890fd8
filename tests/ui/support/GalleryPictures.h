#pragma once

#include <QString>

// Paints the gallery's pictures into `imageFolder` (image/ of a copy of the gallery's resource
// folder). The keyboard picture is opaque grey except for a transparent hole inside each key of
// coords/keys.xml; the hover and checked pictures are opaque yellow and opaque blue.
bool PaintGalleryPictures(const QString& imageFolder);

namespace gallery {
constexpr unsigned kKeyboardBody = 0xFF505860;
constexpr unsigned kHoverColor = 0xFFFFD400;
constexpr unsigned kCheckedColor = 0xFF2F6FDF;
constexpr int kHoleInset = 3;
}  // namespace gallery
