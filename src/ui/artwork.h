#pragma once
// The pictures the program carries, compiled in as Qt resources (sources and the render script: assets/src,
// tools/assets/render.sh).
//   :/weather/{sunny,cloudy,wind,rain,fog,snow,haze}.png   weather pictures, 128 x 128 PNG with alpha
//   :/tray/<same names>-{32,16}.png                          tray icon k pairs with weather picture k
//   :/icons/nubivex-{16,24,32,48,64,128}.png                 program icon
//   :/loading/frame-00.png ... frame-11.png                  loading animation, 128 x 104
//   :/ui/search.png                                           search button glyph
//   :/sound/alert.wav                                         alarm pop-up sound (tools/assets/make_alert_sound.py)
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QRectF>

class QPainter;

namespace nubivex::ui {

inline constexpr int kWeatherPictureCount = 7;

// k = 1..7 in the order Sunny, Cloudy, Wind, Rain, Fog, Snow, Haze: the exact bytes of the resource file.
// Any other k gives empty bytes.
QByteArray WeatherPictureBytes(int k);
QByteArray SunnyPicture();
QByteArray CloudyPicture();
QByteArray WindPicture();
QByteArray RainPicture();
QByteArray FogPicture();
QByteArray SnowPicture();
QByteArray HazePicture();
// Which weather picture these bytes are (1..7), or 0 when they are none of them.
int WeatherPictureIndex(const QByteArray& bytes);

// Tray icon k (1..7, paired with weather picture k) with its 32 and 16 pixel images; null for other k.
QIcon TrayIcon(int k);
// The program icon: the icon theme's icon named by the application id when one is installed, else the
// compiled-in pictures, 16 to 64 pixels (and 128 for large uses). Made on the first call and shared until the
// application ends; UI thread only.
QIcon ProgramIcon();
QByteArray ProgramPictureBytes();  // the 128-pixel program picture file

QList<QByteArray> LoadingFrames();
inline constexpr int kLoadingFrameMs = 90;
// The right-hand card of the main window (613 x 414 in its own units): a pale sky, two faint clouds and soft
// hills, drawn into `box` at whatever size and pixel ratio the painter has. It is drawn rather than decoded from
// a picture: a full-size picture would cost a megabyte of pixels and the decoding at every first paint, and would
// blur at 2x. The painter's state is left as it was.
void PaintBackgroundDecoration(QPainter& painter, const QRectF& box);
QIcon SearchIcon();

// The alert sound: a RIFF WAVE file, PCM, 2 channels, 22,050 Hz, 16 bits, 2.7 seconds. QSoundEffect plays it
// from kAlertSoundUrl.
QByteArray AlertSoundBytes();
inline constexpr const char* kAlertSoundUrl = "qrc:/sound/alert.wav";

// Raw bytes of any resource path (empty when missing). A resource stored uncompressed (pictures and sounds, which
// do not shrink) is not copied: the bytes point into the program's own read-only data, shared and file-backed,
// which lives as long as the program; any thread.
QByteArray ResourceBytes(const QString& path);

}  // namespace nubivex::ui
