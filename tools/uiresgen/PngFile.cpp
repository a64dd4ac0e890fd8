#include "PngFile.h"

#include <png.h>

#include <QFile>

#include <cstdio>

namespace uiresgen {

bool WritePng(const QImage& image, const QString& path) {
    // PNG keeps colour and alpha apart, in this byte order.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(rgba.width());
    png.height = static_cast<png_uint_32>(rgba.height());
    png.format = PNG_FORMAT_RGBA;
    // No row filters (and a light compression): made for files that are read back often.
    png.flags = PNG_IMAGE_FLAG_FAST;
    const bool written =
        png_image_write_to_file(&png, QFile::encodeName(path).constData(), 0, rgba.constBits(),
                                static_cast<png_int_32>(rgba.bytesPerLine()), nullptr) != 0;
    if (!written) {
        std::fprintf(stderr, "uiresgen: %s: %s\n", qPrintable(path), png.message);
    }
    png_image_free(&png);
    return written;
}

}  // namespace uiresgen
