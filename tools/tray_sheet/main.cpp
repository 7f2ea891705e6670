// Draws the temperature tray icons into one contact sheet, to look at them as a panel shows them:
//   nubivex-tray-sheet OUT.png
// Rows: a few pictures and temperatures, fresh and old; columns: every icon size on a light and on a dark panel.
// Each icon is drawn at its own size and then magnified without smoothing, so the sheet shows the very pixels
// a panel would. Needs no display (QT_QPA_PLATFORM=offscreen is set when unset).
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <iterator>

#include "alarms/tray_temperature_icon.h"
#include "weather/presentation.h"
#include "weather/tray_digits.h"

namespace {

using nubivex::alarms::kTrayIconSizes;

constexpr int kZoom = 3;
constexpr int kGap = 8;
constexpr int kLabelWidth = 190;
constexpr int kHeader = 56;

struct Sample {
  int picture;
  const char* caption;  // as the main page's temperature label shows it
};
const Sample kSamples[] = {
    {nubivex::kSunnyPicture, "21℃"},
    {nubivex::kSnowPicture, "-12.4℃"},
    {nubivex::kRainPicture, "3.2℃"},
    {nubivex::kFogPicture, "-99℃"},
};

struct Panel {
  const char* name;
  QColor background;
  QColor text;
};
const Panel kPanels[] = {{"light panel", QColor(0xef, 0xf0, 0xf1), QColor(0x20, 0x20, 0x20)},
                         {"dark panel", QColor(0x23, 0x26, 0x29), QColor(0xee, 0xee, 0xee)}};

int PanelWidth() {
  int width = kGap;
  for (int size : kTrayIconSizes) width += size * kZoom + kGap;
  return width;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  const int rowHeight = 64 * kZoom + kGap;
  const int rows = 2 * static_cast<int>(std::size(kSamples));
  QImage sheet(kLabelWidth + static_cast<int>(std::size(kPanels)) * PanelWidth(), kHeader + rows * rowHeight,
               QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  QFont font;
  font.setPixelSize(16);
  p.setFont(font);

  int left = kLabelWidth;
  for (const Panel& panel : kPanels) {
    p.fillRect(QRect(left, 0, PanelWidth(), sheet.height()), panel.background);
    p.setPen(panel.text);
    p.drawText(QRect(left, 4, PanelWidth(), 22), Qt::AlignCenter, QString::fromUtf8(panel.name));
    int x = left + kGap;
    for (int size : kTrayIconSizes) {
      p.drawText(QRect(x, 28, size * kZoom, 22), Qt::AlignCenter, QStringLiteral("%1 px").arg(size));
      x += size * kZoom + kGap;
    }
    left += PanelWidth();
  }

  int y = kHeader;
  for (bool old : {false, true}) {
    for (const Sample& sample : kSamples) {
      const QString digits = QString::fromStdString(nubivex::TrayDigitsText(sample.caption));
      p.setPen(Qt::black);
      p.drawText(QRect(10, y, kLabelWidth - 20, rowHeight - kGap), Qt::AlignVCenter | Qt::AlignLeft,
                 QStringLiteral("%1 → %2\n%3")
                     .arg(QString::fromUtf8(sample.caption), digits,
                          old ? QStringLiteral("old (refresh failed)") : QStringLiteral("fresh")));
      left = kLabelWidth;
      for (const Panel& panel : kPanels) {
        int x = left + kGap;
        for (int size : kTrayIconSizes) {
          QImage onPanel(size, size, QImage::Format_ARGB32);
          onPanel.fill(panel.background);
          QPainter(&onPanel).drawImage(0, 0, nubivex::alarms::TrayTemperatureImage(sample.picture, digits, old, size));
          p.drawImage(QRect(x, y + (rowHeight - kGap - size * kZoom) / 2, size * kZoom, size * kZoom), onPanel);
          x += size * kZoom + kGap;
        }
        left += PanelWidth();
      }
      y += rowHeight;
    }
  }
  p.end();
  if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
