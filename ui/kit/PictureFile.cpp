/*
 * Chooses between a picture's 1x and 2x files by its name and the screen ratio.
 */
#include "ui/kit/PictureFile.h"

#include <QFileInfo>

namespace kit {

PictureFile ChoosePictureFile(const QString& path, qreal screenRatio) {
    static const QString kMarker = QStringLiteral("@2x.");
    const qsizetype marker = path.lastIndexOf(kMarker);
    // A slash after the marker puts it in a folder name, so the file counts as 1x.
    if (marker < 0 || path.indexOf(QLatin1Char('/'), marker) >= 0) {
        return {path, 1.0};
    }
    if (screenRatio < 1.5) {
        QString twin = path;
        twin.remove(marker, kMarker.size() - 1);
        if (QFileInfo::exists(twin)) {
            return {twin, 1.0};
        }
    }
    return {path, 2.0};
}

}  // namespace kit
