// The compiled-in pictures: present, of the stated formats and sizes, and told apart by their bytes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <set>

#include "qt_env.h"
#include "ui/artwork.h"

using namespace nubivex::ui;

namespace {

// Checks the compiled-in artwork through its public accessors. The seven weather pictures are
// decoded and cross-checked three ways: by index, against their named getters, and through the
// reverse index lookup. The tray and program icons are checked for the sizes they carry, including
// whether an installed icon theme takes precedence. The loading frames and the alert sound are
// checked through their headers and sizes, and the drawn background card is sampled at fixed spots
// at two scales. Decode is the shared helper: it wraps the bytes in an in-memory buffer, lets the
// image reader detect the format from the content, and hands that format back when a pointer is
// given.
QImage Decode(const QByteArray& bytes, QByteArray* format = nullptr) {
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer);
  if (format) *format = reader.format();
  return reader.read();
}

}  // namespace

TEST(Artwork, SevenWeatherPicturesAre128PixelPngsWithAlpha) {
  std::set<QByteArray> distinct;
  // Getters in index order, so named[k - 1] is the one that must equal WeatherPictureBytes(k);
  // reordering this array changes the index mapping being tested.
  QByteArray (*const named[])() = {SunnyPicture, CloudyPicture, WindPicture, RainPicture,
                                    FogPicture,   SnowPicture,   HazePicture};
  // Indices are 1-based; 0 and kWeatherPictureCount + 1 are checked after the loop as the values
  // just outside the range.
  for (int k = 1; k <= kWeatherPictureCount; ++k) {
    const QByteArray bytes = WeatherPictureBytes(k);
    // ASSERT rather than EXPECT: an empty picture would only produce a cascade of follow-on
    // failures from decoding nothing.
    ASSERT_FALSE(bytes.isEmpty()) << k;
    EXPECT_EQ(bytes, named[k - 1]()) << k;
    // The fixed eight-byte PNG signature, checked on the raw bytes so the format holds
    // independently of what the reader detects.
    EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n")) << k;
    QByteArray format;
    const QImage image = Decode(bytes, &format);
    EXPECT_EQ(format, "png");
    EXPECT_EQ(image.size(), QSize(128, 128)) << k;
    EXPECT_TRUE(image.hasAlphaChannel()) << k;
    // The corner pixel must be fully transparent, so the picture carries no opaque background box.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "transparent corner, picture " << k;
    // The reverse lookup must give back the same index; together with the distinct-set check it
    // shows each picture maps to its own slot.
    EXPECT_EQ(WeatherPictureIndex(bytes), k);
    distinct.insert(bytes);
  }
  // Two indices returning the same bytes would collapse into one set entry and leave fewer than
  // seven.
  EXPECT_EQ(distinct.size(), 7u);
  // Both neighbours of the valid range, 0 and 8, yield empty bytes rather than being clamped to
  // the nearest picture.
  EXPECT_TRUE(WeatherPictureBytes(0).isEmpty());
  EXPECT_TRUE(WeatherPictureBytes(8).isEmpty());
  // Bytes that match no picture, including an empty array, give 0, an index that no valid picture
  // has.
  EXPECT_EQ(WeatherPictureIndex(QByteArray("x")), 0);
  EXPECT_EQ(WeatherPictureIndex(QByteArray()), 0);
}

TEST(Artwork, TrayIconsPairWithThePicturesIn32And16Pixels) {
  for (int k = 1; k <= kWeatherPictureCount; ++k) {
    const QIcon icon = TrayIcon(k);
    ASSERT_FALSE(icon.isNull()) << k;
    // availableSizes lists the sizes stored in the icon, so both 32 and 16 must be present, not
    // merely produced by scaling on request.
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32))) << k;
    EXPECT_TRUE(sizes.contains(QSize(16, 16))) << k;
    // The 16-pixel entry must also render a non-null pixmap, not just be listed.
    EXPECT_FALSE(icon.pixmap(16, 16).isNull());
  }
  // Out-of-range indices give a null icon, in step with the empty bytes of WeatherPictureBytes.
  EXPECT_TRUE(TrayIcon(0).isNull());
  EXPECT_TRUE(TrayIcon(8).isNull());
}

TEST(Artwork, ProgramIconHasEverySize) {
  const QIcon icon = ProgramIcon();
  const QList<QSize> sizes = icon.availableSizes();
  // Each of the five common square sizes must be among the sizes the program icon holds.
  for (int s : {16, 24, 32, 48, 64}) EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
  // The underlying program picture itself decodes to 128 by 128.
  EXPECT_EQ(Decode(ProgramPictureBytes()).size(), QSize(128, 128));
}

TEST(Artwork, ProgramIconIsTheIconThemesWhenOneIsInstalled) {
  // An icon theme as an installed program finds it, holding the application id's icon in one flat colour, so
  // its pixels tell it from the compiled-in pictures.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString theme = dir.filePath(QStringLiteral("icons/hicolor"));
  ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/48x48/apps")));
  QFile index(theme + QStringLiteral("/index.theme"));
  ASSERT_TRUE(index.open(QIODevice::WriteOnly));
  // A minimal index.theme: the lookup searches only the folders named under Directories, and the
  // Threshold entry with Size=48 makes a 48-pixel request match that folder.
  index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Threshold\n");
  index.close();
  QImage flat(48, 48, QImage::Format_ARGB32);
  // A single flat magenta fill, so the centre pixel alone shows whether the theme file or a
  // compiled-in picture was drawn.
  flat.fill(QColor(255, 0, 255));
  ASSERT_TRUE(flat.save(theme + QStringLiteral("/48x48/apps/io.github.tolmar.Nubivex.png")));

  // Theme search paths and theme name are process-wide, so they are saved here and restored below
  // to keep them out of later tests.
  const QStringList searchPaths = QIcon::themeSearchPaths();
  const QString themeName = QIcon::themeName();
  QIcon::setThemeSearchPaths({dir.filePath(QStringLiteral("icons"))});
  QIcon::setThemeName(QStringLiteral("hicolor"));
  // Read before the theme goes again: a themed icon looks itself up anew when the theme changes.
  const QIcon themed = ProgramIcon();
  // Name and pixels are captured while the temporary theme is active, because after the restore
  // the same icon would resolve against the desktop's theme.
  const QString themedName = themed.name();
  const QImage drawn = themed.pixmap(48, 48).toImage();
  // Restored before the ASSERT below, so an early return from a failed size check cannot leave the
  // temporary theme in place.
  QIcon::setThemeSearchPaths(searchPaths);
  QIcon::setThemeName(themeName);
  EXPECT_EQ(themedName, QStringLiteral("io.github.tolmar.Nubivex"));
  ASSERT_EQ(drawn.size(), QSize(48, 48));
  // The centre of the flat fill proves the theme's file was actually drawn, not just named.
  EXPECT_EQ(drawn.pixelColor(24, 24), QColor(255, 0, 255));

  // Without the theme's icon the compiled-in pictures are drawn.
  QIcon::setThemeSearchPaths({dir.filePath(QStringLiteral("no-icons"))});
  const QIcon own = ProgramIcon();
  const QImage ownDrawn = own.pixmap(48, 48).toImage();
  // The 16-pixel entry belongs to the compiled-in set, so its presence shows the fallback was
  // taken.
  const bool ownHas16 = own.availableSizes().contains(QSize(16, 16));
  QIcon::setThemeSearchPaths(searchPaths);
  EXPECT_TRUE(ownHas16);
  // Not magenta at the centre: the theme file from the first half is not reused.
  EXPECT_NE(ownDrawn.pixelColor(24, 24), QColor(255, 0, 255));
}

TEST(Artwork, LoadingFramesAndGlyph) {
  const QList<QByteArray> frames = LoadingFrames();
  ASSERT_GE(frames.size(), 8);
  // Each frame matches the 128 by 104 size of the loading picture box on page 0 of the main
  // window.
  for (const QByteArray& f : frames) EXPECT_EQ(Decode(f).size(), QSize(128, 104));
  // Comparing the first and last frames catches a list that repeats a single picture.
  EXPECT_NE(frames.first(), frames.last()) << "the frames differ";
  EXPECT_FALSE(SearchIcon().isNull());
  // An unknown resource path yields empty bytes rather than failing.
  EXPECT_TRUE(ResourceBytes(QStringLiteral(":/no/such.png")).isEmpty());
}

TEST(Artwork, AlertSoundIsAStereo22kHz16BitWaveOfAboutTwoSeconds) {
  const QByteArray wav = AlertSoundBytes();
  // 44 bytes is the size of the canonical RIFF/WAVE header, so a file this size or smaller carries
  // no samples.
  ASSERT_GT(wav.size(), 44);
  EXPECT_TRUE(wav.startsWith("RIFF"));
  EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
  // Little-endian 16-bit read; each byte is cast to quint8 first so a byte above 0x7F does not
  // sign-extend into the high bits.
  auto u16 = [&](int at) { return static_cast<quint16>(static_cast<quint8>(wav[at]) | static_cast<quint8>(wav[at + 1]) << 8); };
  // Two 16-bit halves, the low half first, as WAV stores its 32-bit fields.
  auto u32 = [&](int at) { return static_cast<quint32>(u16(at)) | static_cast<quint32>(u16(at + 2)) << 16; };
  // Offset 20 holds the audio format, where 1 means uncompressed PCM.
  EXPECT_EQ(u16(20), 1) << "PCM";
  EXPECT_EQ(u16(22), 2) << "channels";
  EXPECT_EQ(u32(24), 22050u);
  EXPECT_EQ(u16(34), 16) << "bits";
  // Holds only for the plain 16-byte fmt chunk, after which the data chunk header starts at offset
  // 36.
  EXPECT_EQ(wav.mid(36, 4), QByteArray("data"));
  // The byte rate is 22050 samples × 2 channels × 2 bytes = 88200 per second; for example, a data
  // size of 238140 bytes gives 2.7 s.
  const double seconds = u32(40) / (22050.0 * 4);
  EXPECT_NEAR(seconds, 2.7, 0.05);
  // The RIFF size at offset 4 counts everything after its own 8-byte header, so it equals the file
  // size minus 8.
  EXPECT_EQ(u32(4), static_cast<quint32>(wav.size() - 8));
}
// The card is drawn, not decoded: the same picture at any size, inside its rounded corners, and the painter is
// handed back as it came.
TEST(Artwork, BackgroundDecorationIsTheSameCardAtAnyScale) {
  const auto draw = [](int scale) {
    // 613 by 414 is the background picture box's size on the window; scaling both sides keeps the
    // aspect, so a spot at (x, y) at 1x is read at (2x, 2y) at 2x.
    QImage image(613 * scale, 414 * scale, QImage::Format_ARGB32);
    // A transparent fill, so any pixel the card does not cover reads as alpha 0.
    image.fill(Qt::transparent);
    QPainter p(&image);
    // A red brush set before the call is the probe that checks the painter comes back with its
    // state unchanged.
    p.setBrush(Qt::red);
    PaintBackgroundDecoration(p, QRectF(0, 0, image.width(), image.height()));
    EXPECT_EQ(p.brush().color(), QColor(Qt::red));
    EXPECT_FALSE(p.hasClipping());
    return image;
  };
  const QImage one = draw(1);
  const QImage two = draw(2);
  struct Spot {
    QPoint at;
    QColor color;  // nullopt-like: alpha 0 means outside the card
  };
  // Spots are given in 1x coordinates: two corners that must fall outside the rounded card, then
  // sky, cloud and hill.
  const Spot spots[] = {
      {{0, 0}, QColor(0, 0, 0, 0)},            // cut off by the rounded corner
      {{612, 413}, QColor(0, 0, 0, 0)},        // and the opposite one
      {{306, 20}, QColor(0xFB, 0xFD, 0xFF)},   // sky, near the top
      {{527, 356}, QColor(0xE9, 0xF1, 0xFA)},  // the larger cloud
      {{300, 411}, QColor(0xDC, 0xE8, 0xF5)},  // the nearer hill
  };
  for (const Spot& s : spots) {
    // Each spot is read at both scales by multiplying the point; for example, the cloud spot (527,
    // 356) is read at (1054, 712) in the doubled image.
    for (const auto& [image, scale] : {std::pair{&one, 1}, std::pair{&two, 2}}) {
      const QColor c = image->pixelColor(s.at * scale);
      SCOPED_TRACE(::testing::Message() << s.at.x() << "," << s.at.y() << " at " << scale << "x");
      // A tolerance of 2 absorbs antialiasing where a spot lies near an edge of the card.
      EXPECT_NEAR(c.alpha(), s.color.alpha(), 2);
      // Spots outside the card are only checked for transparency; their colour channels mean
      // nothing.
      if (s.color.alpha() == 0) continue;
      // A tolerance of 3 per channel absorbs rounding differences in drawn gradients and edges
      // between the two scales.
      EXPECT_NEAR(c.red(), s.color.red(), 3);
      EXPECT_NEAR(c.green(), s.color.green(), 3);
      EXPECT_NEAR(c.blue(), s.color.blue(), 3);
    }
  }
}
