#include "PngFile.h"

#include <png.h>

#include <QFile>

#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace uiresgen {
namespace {

// A picture of at most 256 colours as palette indexes: a quarter of the bytes to inflate and
// check when the program decodes it, and the same pixels.
struct Indexed {
    std::vector<quint32> colours;  // RGBA bytes in memory order
    std::vector<png_byte> indexes;
};

std::optional<Indexed> ToIndexed(const QImage& rgba) {
    Indexed indexed;
    indexed.indexes.reserve(static_cast<std::size_t>(rgba.width()) * rgba.height());
    std::unordered_map<quint32, png_byte> known;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            quint32 colour = 0;
            std::memcpy(&colour, row + 4 * x, sizeof colour);
            auto found = known.find(colour);
            if (found == known.end()) {
                if (indexed.colours.size() == 256) {
                    return std::nullopt;
                }
                found = known.emplace(colour, static_cast<png_byte>(indexed.colours.size())).first;
                indexed.colours.push_back(colour);
            }
            indexed.indexes.push_back(found->second);
        }
    }
    return indexed;
}

}  // namespace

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
    const void* pixels = rgba.constBits();
    auto stride = static_cast<png_int_32>(rgba.bytesPerLine());
    const void* colourMap = nullptr;
    const std::optional<Indexed> indexed = ToIndexed(rgba);
    if (indexed) {
        png.format = PNG_FORMAT_RGBA_COLORMAP;
        png.colormap_entries = static_cast<png_uint_32>(indexed->colours.size());
        pixels = indexed->indexes.data();
        stride = rgba.width();
        colourMap = indexed->colours.data();
    }
    const bool written = png_image_write_to_file(&png, QFile::encodeName(path).constData(), 0,
                                                 pixels, stride, colourMap) != 0;
    if (!written) {
        std::fprintf(stderr, "uiresgen: %s: %s\n", qPrintable(path), png.message);
    }
    png_image_free(&png);
    return written;
}

}  // namespace uiresgen
