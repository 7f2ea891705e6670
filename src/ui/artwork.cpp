#include "ui/artwork.h"

#include <array>
#include <initializer_list>

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResource>
#include <QString>

#include "nubivex_version.h"
#include "ui/picture_file.h"

namespace nubivex::ui {

namespace {

const char* const kWeatherNames[kWeatherPictureCount] = {"sunny", "cloudy", "wind", "rain", "fog", "snow", "haze"};

// QIcon::addFile would ask every image-format plugin whether the file is its own (loading them all); these
// files are the program's own PNGs, decoded as such.
void AddPicture(QIcon& icon, const QString& path) {
  const QImage image = DecodePicture(ResourceBytes(path));
  if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
}

}  // namespace

QByteArray ResourceBytes(const QString& path) {
  const QResource resource(path);
  if (!resource.isValid() || resource.data() == nullptr) return {};  // missing, or a folder
  // A copy in the heap would stay with the widgets that keep these bytes (the loading animation's frames, the
  // weather pictures) for the program's whole life.
  if (resource.compressionAlgorithm() == QResource::NoCompression) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                   static_cast<qsizetype>(resource.size()));
  }
  return resource.uncompressedData();
}

QByteArray WeatherPictureBytes(int k) {
  if (k < 1 || k > kWeatherPictureCount) return {};
  // Read once (thread-safe static) and shared: forecasts and the tray compare these bytes often, and workers
  // may choose pictures too.
  static const QList<QByteArray> pictures = [] {
    QList<QByteArray> all;
    for (const char* name : kWeatherNames)
      all.append(ResourceBytes(QStringLiteral(":/weather/%1.png").arg(QLatin1String(name))));
    return all;
  }();
  return pictures[k - 1];
}

QByteArray SunnyPicture() { return WeatherPictureBytes(1); }
QByteArray CloudyPicture() { return WeatherPictureBytes(2); }
QByteArray WindPicture() { return WeatherPictureBytes(3); }
QByteArray RainPicture() { return WeatherPictureBytes(4); }
QByteArray FogPicture() { return WeatherPictureBytes(5); }
QByteArray SnowPicture() { return WeatherPictureBytes(6); }
QByteArray HazePicture() { return WeatherPictureBytes(7); }

int WeatherPictureIndex(const QByteArray& bytes) {
  for (int k = 1; k <= kWeatherPictureCount; ++k)
    if (bytes == WeatherPictureBytes(k)) return k;
  return 0;
}

QIcon TrayIcon(int k) {
  if (k < 1 || k > kWeatherPictureCount) return {};
  QIcon icon;
  for (int size : {16, 32})
    AddPicture(icon, QStringLiteral(":/tray/%1-%2.png").arg(QLatin1String(kWeatherNames[k - 1])).arg(size));
  return icon;
}

QIcon ProgramIcon() {
  // One icon for the window and the tray alike, made once: each picture added is decoded at once.
  // Released with the application, as its pixmaps must be.
  static QIcon icon;
  if (!icon.isNull()) return icon;
  // An installed program finds its icon in the icon theme, where the menu entry finds it too, so a theme that
  // restyles it restyles the window and the tray alike; run from its build folder it draws its own pictures,
  // decoded only then.
  QIcon themed = QIcon::fromTheme(QStringLiteral(NUBIVEX_APP_ID));
  if (!themed.isNull() && !themed.availableSizes().isEmpty()) {
    icon = themed;
  } else {
    for (int size : {16, 24, 32, 48, 64, 128}) AddPicture(icon, QStringLiteral(":/icons/nubivex-%1.png").arg(size));
  }
  qAddPostRoutine([] { icon = QIcon(); });
  return icon;
}

QByteArray ProgramPictureBytes() { return ResourceBytes(QStringLiteral(":/icons/nubivex-128.png")); }

QList<QByteArray> LoadingFrames() {
  QList<QByteArray> frames;
  for (int i = 0;; ++i) {
    QByteArray bytes = ResourceBytes(QStringLiteral(":/loading/frame-%1.png").arg(i, 2, 10, QLatin1Char('0')));
    if (bytes.isEmpty()) break;
    frames.append(bytes);
  }
  return frames;
}

void PaintBackgroundDecoration(QPainter& painter, const QRectF& box) {
  // Drawn in the card's own 613 x 414 units and scaled to the box, so it stays sharp at any pixel ratio.
  constexpr qreal kWidth = 613;
  constexpr qreal kHeight = 414;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.topLeft());
  painter.scale(box.width() / kWidth, box.height() / kHeight);
  painter.setPen(Qt::NoPen);

  QPainterPath card;
  card.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 10, 10);
  painter.setClipPath(card, Qt::IntersectClip);

  // A pale sky.
  QLinearGradient sky(0, 0, 0, kHeight);
  sky.setColorAt(0, QColor(0xFB, 0xFD, 0xFF));
  sky.setColorAt(1, QColor(0xF1, 0xF6, 0xFC));
  painter.fillRect(QRectF(0, 0, kWidth, kHeight), sky);

  // Two faint clouds, each three puffs on a rounded base.
  const auto cloud = [&painter](QPointF at, qreal scale, const QColor& color) {
    painter.save();
    painter.translate(at);
    painter.scale(scale, scale);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(18, 28), 14, 14);
    painter.drawEllipse(QPointF(36, 18), 18, 18);
    painter.drawEllipse(QPointF(55, 29), 12, 12);
    painter.drawRoundedRect(QRectF(4, 26, 64, 16), 8, 8);
    painter.restore();
  };
  cloud({484, 334}, 1.2, QColor(0xE9, 0xF1, 0xFA));
  cloud({372, 352}, 0.8, QColor(0xED, 0xF3, 0xFB));

  // Soft hills along the foot, the nearer one darker: each a run of curves from the left edge to the right.
  const auto hill = [&painter](QPointF from, std::initializer_list<std::array<QPointF, 3>> curves,
                               const QColor& color) {
    QPainterPath path(from);
    for (const auto& [c1, c2, to] : curves) path.cubicTo(c1, c2, to);
    path.lineTo(kWidth, kHeight);
    path.lineTo(0, kHeight);
    path.closeSubpath();
    painter.setBrush(color);
    painter.drawPath(path);
  };
  hill({0, 392}, {{{{90, 370}, {170, 372}, {250, 386}}}, {{{330, 400}, {420, 404}, {500, 384}}},
                  {{{580, 364}, {590, 362}, {613, 366}}}},
       QColor(0xE6, 0xEF, 0xF9));
  hill({0, 404}, {{{{110, 392}, {200, 398}, {300, 406}}}, {{{400, 414}, {480, 412}, {613, 394}}}},
       QColor(0xDC, 0xE8, 0xF5));

  // A light rim inside the edge.
  painter.setClipping(false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(255, 255, 255, 153), 1.0));
  painter.drawRoundedRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1), 9.5, 9.5);
  painter.restore();
}

QByteArray AlertSoundBytes() { return ResourceBytes(QStringLiteral(":/sound/alert.wav")); }

QIcon SearchIcon() {
  QIcon icon;
  AddPicture(icon, QStringLiteral(":/ui/search.png"));
  return icon;
}

}  // namespace nubivex::ui
