// Reading picture files: the program's own PNG reader must give exactly the pixels Qt's reader gives, for every
// picture the program carries, and refuse what is no PNG as Qt does.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QImageReader>

#include "qt_env.h"
#include "ui/artwork.h"
#include "ui/picture_file.h"

using namespace nubivex::ui;

namespace {

// Writes the image into memory with Qt's writer; the format name ("PNG", "BMP") chooses the
// writer.
QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// Qt's decoding, converted to ARGB32, is the reference. PictureSize must report the same size, and
// DecodePicture, after the same conversion, must match it pixel for pixel. Null checks come first,
// so a failed decode is reported rather than compared.
void ExpectSamePixels(const QByteArray& bytes, const QString& what) {
  SCOPED_TRACE(what.toStdString());
  const QImage qt = QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32);
  const QImage ours = DecodePicture(bytes);
  ASSERT_FALSE(qt.isNull());
  ASSERT_FALSE(ours.isNull());
  EXPECT_EQ(PictureSize(bytes), qt.size());
  ASSERT_EQ(ours.size(), qt.size());
  EXPECT_EQ(ours.convertToFormat(QImage::Format_ARGB32), qt);
}

}  // namespace

// Walks every PNG in the compiled-in resources, subfolders included, and compares each with Qt's
// decoding.
TEST(PictureFile, EveryCompiledInPngDecodesToQtsPixels) {
  int count = 0;
  for (QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();) {
    const QString path = it.next();
    if (path.startsWith(QLatin1String(":/qt-project.org"))) continue;  // Qt's own resources
    ExpectSamePixels(ResourceBytes(path), path);
    ++count;
  }
  EXPECT_GE(count, 7 + 14 + 6 + 12 + 1);  // weather, tray, icons, loading frames and search glyph
}

TEST(PictureFile, PngsOfOtherKindsDecodeToQtsPixels) {
  // Every channel varies with x or y, so a swapped channel or a shifted row changes pixels. For
  // example, pixel (2,1) is rgba(14, 12, 198, 50).
  QImage gradient(37, 21, QImage::Format_ARGB32);
  for (int y = 0; y < gradient.height(); ++y)
    for (int x = 0; x < gradient.width(); ++x) gradient.setPixel(x, y, qRgba(x * 7, y * 12, 200 - x, 40 + y * 10));
  struct Case {
    const char* what;
    QImage image;
  };
  // Each conversion is done before saving, so Qt's writer is handed a different kind of image
  // every time.
  const Case cases[] = {
      {"with alpha", gradient},
      {"opaque RGB", gradient.convertToFormat(QImage::Format_RGB32)},
      {"grey", gradient.convertToFormat(QImage::Format_Grayscale8)},
      {"palette", gradient.convertToFormat(QImage::Format_Indexed8)},
      {"one pixel", gradient.copy(3, 4, 1, 1)},
  };
  for (const Case& c : cases) ExpectSamePixels(Encoded(c.image, "PNG"), QString::fromLatin1(c.what));
}

TEST(PictureFile, OtherFormatsGoToQtAndNonPicturesGiveNothing) {
  QImage red(5, 3, QImage::Format_RGB32);
  red.fill(Qt::red);
  const QByteArray bmp = Encoded(red, "BMP");
  // A BMP is not PNG, yet DecodePicture must still decode it to the same red pixels.
  EXPECT_EQ(DecodePicture(bmp).convertToFormat(QImage::Format_RGB32), red);
  EXPECT_EQ(PictureSize(bmp), QSize(5, 3));

  const QByteArray png = Encoded(red, "PNG");
  // The broken inputs are: empty, plain text, the first 8 bytes only, a cut-off start, and a file
  // missing its last 20 bytes. Every one must decode to a null image.
  const QByteArray broken[] = {QByteArray(), QByteArray("not a picture at all"), png.left(8), png.left(40),
                               png.left(png.size() - 20)};
  for (const QByteArray& bytes : broken) {
    SCOPED_TRACE(bytes.size());
    EXPECT_TRUE(DecodePicture(bytes).isNull());
  }
  EXPECT_TRUE(PictureSize(QByteArray("not a picture at all")).isEmpty());
  EXPECT_TRUE(PictureSize(png.left(8)).isEmpty());
}
