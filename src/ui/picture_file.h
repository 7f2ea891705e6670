#pragma once
// Picture files held as their bytes (the program's artwork, PNG): reading their size and decoding them.
// Any thread. PNG files are read with libpng directly: Qt's reader would load every image-format plugin it has
// (GIF, ICO, JPEG...) to ask each whether it reads the file, even when told the format, and an idle program
// would keep them all mapped. Other files are read as Qt reads them.
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace nubivex::ui {

// The decoded picture; null for bytes that are no picture Qt can read.
QImage DecodePicture(const QByteArray& fileBytes);

// The picture's size in pixels, read from the file's header without decoding it; empty for bytes that are no
// picture Qt can read.
QSize PictureSize(const QByteArray& fileBytes);

}  // namespace nubivex::ui
