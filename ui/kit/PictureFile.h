#pragma once

#include <QString>

namespace kit {

// The file to decode for a picture of the resource folder, and the device pixel ratio it was
// drawn at.
struct PictureFile {
    QString path;
    qreal ratio = 1.0;
};

// Pictures drawn at twice the size for high-density screens say so in their name
// ("name@2x.png"). Below a screen ratio of 1.5 the twin drawn at 1x beside it ("name.png", Qt's
// naming of the pair) is chosen when it exists: it looks the same there and decodes a quarter of
// the pixels. Other names are pictures at 1x.
PictureFile ChoosePictureFile(const QString& path, qreal screenRatio);

}  // namespace kit
