#include "ui/artwork.h"

#include <QCoreApplication>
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

QByteArray BackgroundDecorationBytes() { return ResourceBytes(QStringLiteral(":/decor/background.png")); }

QByteArray AlertSoundBytes() { return ResourceBytes(QStringLiteral(":/sound/alert.wav")); }

QIcon SearchIcon() {
  QIcon icon;
  AddPicture(icon, QStringLiteral(":/ui/search.png"));
  return icon;
}

}  // namespace nubivex::ui
