#include "ui/picture_file.h"

#include <png.h>

#include <QBuffer>
#include <QImageReader>

namespace nubivex::ui {
namespace {

bool IsPng(const QByteArray& bytes) {
  static const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
  return bytes.startsWith(kPngSignature);
}

// libpng's own reader: Qt's QImageReader, even told the format, first asks every image-format plugin whether it
// reads PNG, and so loads them all.
QImage DecodePng(const QByteArray& bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.constData(), static_cast<size_t>(bytes.size()))) return {};
  // QImage::Format_ARGB32 is one 0xAARRGGBB word per pixel, not premultiplied, as libpng gives 8-bit alpha.
  png.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_ARGB32);
  const auto stride = static_cast<png_int_32>(image.bytesPerLine());
  if (image.isNull() || !png_image_finish_read(&png, nullptr, image.bits(), stride, nullptr)) {
    png_image_free(&png);
    return {};
  }
  return image;
}

}  // namespace

QImage DecodePicture(const QByteArray& fileBytes) {
  if (fileBytes.isEmpty()) return {};
  if (IsPng(fileBytes)) return DecodePng(fileBytes);
  return QImage::fromData(fileBytes);
}

QSize PictureSize(const QByteArray& fileBytes) {
  if (fileBytes.isEmpty()) return {};
  if (IsPng(fileBytes)) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, fileBytes.constData(), static_cast<size_t>(fileBytes.size())))
      return {};
    const QSize size(static_cast<int>(png.width), static_cast<int>(png.height));
    png_image_free(&png);
    return size;
  }
  QByteArray bytes = fileBytes;  // shared, not copied: QBuffer wants a non-const array
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (size.isValid()) return size;
  // A reader that cannot tell the size before decoding (or bytes that are no picture).
  return DecodePicture(fileBytes).size();
}

}  // namespace nubivex::ui
