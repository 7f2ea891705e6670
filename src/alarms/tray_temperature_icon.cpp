#include "alarms/tray_temperature_icon.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/artwork.h"
#include "ui/picture_file.h"

namespace nubivex::alarms {
namespace {

// The picture at n pixels: the hand-tuned 16 pixel tray art at exactly 16, other sizes up to 32 scaled down
// from the 32 pixel art, larger ones from the 128 pixel weather picture, so the 48 and 64 pixel icons stay sharp.
QImage PictureAt(int k, int n) {
  QImage source;
  if (n <= 32) {
    const int from = n == 16 ? 16 : 32;
    source = ui::TrayIcon(k).pixmap(QSize(from, from)).toImage();
  } else {
    source = ui::DecodePicture(ui::WeatherPictureBytes(k));
  }
  if (source.isNull()) return {};
  source = source.convertToFormat(QImage::Format_ARGB32);
  if (source.width() == n && source.height() == n) return source;
  return source.scaled(n, n, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Old weather: the picture in grey and faded, so it no longer reads as the weather now.
void Grey(QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = line[x];
      const int g = qGray(p);
      line[x] = qRgba(g, g, g, qAlpha(p) * 3 / 5);
    }
  }
}

QFont DigitsFont(int pixelSize, int stretch) {
  QFont f;
  // Any bold sans serif will do: the size is chosen by the drawn digits' own outline, so a fallback face changes
  // their shape, never whether they fit.
  f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans"),
                 QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif")});
  f.setPixelSize(pixelSize);
  f.setStretch(stretch);
  f.setWeight(QFont::Black);
  // Hinted whole-pixel outlines: the stems land on pixels instead of smearing over two.
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

// The largest font that draws `text` inside `box`, narrowed (down to `narrowest` per cent of its width) where
// that buys a taller one.
struct FittedText {
  QFont Font;
  QRect Ink;  // relative to the origin of drawText; empty when nothing fits
  int Height() const { return Ink.height(); }
};
FittedText Fit(const QString& text, const QRect& box, int narrowest) {
  FittedText best;
  for (int stretch : {100, 88, 76}) {
    if (stretch < narrowest) break;
    for (int px = box.height() * 2; px >= 4; --px) {
      const QFont f = DigitsFont(px, stretch);
      const QRect ink = QFontMetrics(f).tightBoundingRect(text);
      if (ink.height() > box.height() || ink.width() > box.width()) continue;
      if (ink.height() > best.Height()) best = {f, ink};
      break;
    }
  }
  return best;
}

// Below this size outlines scaled to a few pixels blur into grey; the digits are drawn from pixel glyphs instead.
constexpr int kPixelGlyphsBelow = 20;
constexpr int kGlyphRows = 7;

// The pixel glyphs: 7 rows, 3 or 4 columns, one pixel apart. One-pixel strokes on a dark badge are what stays
// sharp at 16 pixels, where every sign has four columns to itself.
struct Glyph {
  char16_t sign;
  const char* rows[kGlyphRows];
};
constexpr Glyph kGlyphs[] = {
    {u'0', {".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."}},
    {u'1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {u'2', {".##.", "#..#", "...#", "..#.", ".#..", "#...", "####"}},
    {u'3', {"###.", "...#", "...#", ".##.", "...#", "...#", "###."}},
    {u'4', {"..#.", ".##.", "#.#.", "#.#.", "####", "..#.", "..#."}},
    {u'5', {"####", "#...", "###.", "...#", "...#", "#..#", ".##."}},
    {u'6', {".##.", "#...", "#...", "###.", "#..#", "#..#", ".##."}},
    {u'7', {"####", "...#", "..#.", "..#.", ".#..", ".#..", ".#.."}},
    {u'8', {".##.", "#..#", "#..#", ".##.", "#..#", "#..#", ".##."}},
    {u'9', {".##.", "#..#", "#..#", ".###", "...#", "...#", ".##."}},
    {u'-', {"...", "...", "...", "###", "...", "...", "..."}},
    {u'\u00B0', {".#.", "#.#", ".#.", "...", "...", "...", "..."}},
};

const Glyph* GlyphOf(QChar c) {
  for (const Glyph& g : kGlyphs)
    if (g.sign == c.unicode()) return &g;
  return nullptr;
}

// Width in pixels of `text` in pixel glyphs; -1 when a sign has no glyph.
int GlyphsWidth(const QString& text) {
  int width = -1;
  for (QChar c : text) {
    const Glyph* g = GlyphOf(c);
    if (g == nullptr) return -1;
    width += static_cast<int>(std::strlen(g->rows[0])) + 1;
  }
  return width;
}

void DrawGlyphs(QImage& image, const QString& text, int x, int y, QRgb ink) {
  for (QChar c : text) {
    const Glyph* g = GlyphOf(c);
    const int w = static_cast<int>(std::strlen(g->rows[0]));
    for (int row = 0; row < kGlyphRows; ++row)
      for (int col = 0; col < w; ++col)
        if (g->rows[row][col] == '#' && image.valid(x + col, y + row)) image.setPixel(x + col, y + row, ink);
    x += w + 1;
  }
}

// The small icon: a badge of nine rows across the foot, the glyphs on it one dark pixel from every edge.
void DrawSmall(QImage& image, QPainter& p, QString digits, bool old) {
  const int size = image.width();
  const int badgeTop = size - (kGlyphRows + 2);
  p.setPen(Qt::NoPen);
  p.setBrush(old ? kTrayOldBadge : kTrayBadge);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.drawRect(QRect(1, badgeTop, size - 2, kGlyphRows + 2));
  p.drawRect(QRect(0, badgeTop + 1, size, kGlyphRows));
  p.end();
  if (GlyphsWidth(digits) > size - 2 && digits.endsWith(QChar(0x00B0))) digits.chop(1);
  const int width = GlyphsWidth(digits);
  if (width < 0 || width > size - 2) return;
  DrawGlyphs(image, digits, (size - width) / 2, badgeTop + 1, kTrayDigitsInk.rgba());
}

}  // namespace

QImage TrayTemperatureImage(int picture, QString digits, bool old, int size) {
  if (picture < 1 || picture > ui::kWeatherPictureCount || size < 8) return {};
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);

  if (digits.isEmpty()) {
    QImage art = PictureAt(picture, size);
    if (old) Grey(art);
    p.drawImage(QPoint((size - art.width()) / 2, (size - art.height()) / 2), art);
    return image;
  }

  if (size < kPixelGlyphsBelow) {
    const int pictureSize = size - 4;  // its top shows above the nine rows of the badge
    QImage art = PictureAt(picture, pictureSize);
    if (old) Grey(art);
    p.drawImage(QPoint((size - art.width()) / 2, 0), art);
    DrawSmall(image, p, digits, old);
    return image;
  }

  // The badge takes the lower part of the icon and its full width, as the digits are what must read; the
  // picture sits above, its lower part under the badge.
  const int badgeHeight = std::max(7, static_cast<int>(std::lround(size * 0.58)));
  const int pictureSize = std::max(6, static_cast<int>(std::lround(size * 0.72)));
  QImage art = PictureAt(picture, pictureSize);
  if (old) Grey(art);
  p.drawImage(QPoint((size - art.width()) / 2, 0), art);

  const QRectF badge(0, size - badgeHeight, size, badgeHeight);
  const double radius = std::max(1.5, size * 0.14);
  const int rim = std::max(1, static_cast<int>(std::lround(size / 24.0)));
  p.setPen(Qt::NoPen);
  p.setBrush(kTrayBadgeRim);
  p.drawRoundedRect(badge, radius, radius);
  p.setBrush(old ? kTrayOldBadge : kTrayBadge);
  p.drawRoundedRect(badge.adjusted(rim, rim, -rim, -rim), radius - rim / 2.0, radius - rim / 2.0);

  // The digits fill the badge's height, top and foot on whole pixels so their flat edges stay sharp. The degree
  // sign stays only where the digits keep four fifths of their height without their narrowest face: squeezing
  // four signs into a short badge would make none of them legible.
  const int pad = std::max(1, static_cast<int>(std::lround(size / 20.0)));
  const QRect box(rim + pad, size - badgeHeight + rim + pad, size - 2 * rim - 2 * pad, badgeHeight - 2 * rim - 2 * pad);
  FittedText text;
  if (digits.endsWith(QChar(0x00B0))) {
    text = Fit(digits, box, 88);
    const FittedText bare = Fit(digits.chopped(1), box, 76);
    if (text.Height() * 5 < bare.Height() * 4) {
      text = bare;
      digits.chop(1);
    }
  } else {
    text = Fit(digits, box, 76);
  }
  if (text.Height() == 0) return image;
  p.setFont(text.Font);
  p.setPen(kTrayDigitsInk);
  p.drawText(QPoint(box.left() + (box.width() - text.Ink.width()) / 2 - text.Ink.left(),
                    box.top() + (box.height() - text.Ink.height()) / 2 - text.Ink.top()),
             digits);
  return image;
}

QIcon TrayTemperatureIcon(int picture, const QString& digits, bool old) {
  if (picture < 1 || picture > ui::kWeatherPictureCount) return {};
  if (digits.isEmpty() && !old) return ui::TrayIcon(picture);
  QIcon icon;
  for (int size : kTrayIconSizes) icon.addPixmap(QPixmap::fromImage(TrayTemperatureImage(picture, digits, old, size)));
  return icon;
}

}  // namespace nubivex::alarms
