#pragma once

#include <QImage>
#include <QString>

namespace uiresgen {

// Writes `image` as a PNG file whose rows carry no filter: the program decodes its pictures at
// every start, and unfiltered rows decode in less than half the work (the files stay small, since
// the pictures are mostly flat colour). False when the file cannot be written.
bool WritePng(const QImage& image, const QString& path);

}  // namespace uiresgen
