// The temperature tray icon as drawn: a picture at every size, the digits on their badge inside the icon, old
// weather in grey, and colours that read on light and dark panels.
#include <QColor>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "alarms/tray_temperature_icon.h"
#include "ui/artwork.h"
#include "weather/presentation.h"

namespace nubivex::testing {
namespace {

using alarms::kTrayIconSizes;
using alarms::TrayTemperatureIcon;
using alarms::TrayTemperatureImage;

QString Q(const char* s) { return QString::fromUtf8(s); }

// WCAG 2 relative luminance and contrast ratio.
double Luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pixels drawn in exactly this colour (the badge's and the digits' solid parts are).
int CountOf(const QImage& image, const QColor& colour) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  int n = 0;
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x)
      if (argb.pixel(x, y) == colour.rgba()) ++n;
  return n;
}

// The most saturated visible pixel.
double MaxSaturation(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  double most = 0;
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x) {
      const QColor c = QColor::fromRgba(argb.pixel(x, y));
      if (c.alpha() > 64) most = std::max(most, static_cast<double>(c.hsvSaturationF()));
    }
  return most;
}

const char* const kDigits[] = {"21°", "-3°", "0°", "-12°", "-99°", "88°"};

TEST(TrayTemperatureIcon, EveryPictureAtEverySizeNothingForOthers) {
  for (int k = 1; k <= ui::kWeatherPictureCount; ++k) {
    for (bool old : {false, true}) {
      const QIcon icon = TrayTemperatureIcon(k, Q("-12°"), old);
      ASSERT_FALSE(icon.isNull()) << k;
      QList<QSize> expected;
      for (int size : kTrayIconSizes) expected.append(QSize(size, size));
      EXPECT_EQ(icon.availableSizes(), expected) << k << old;
      for (int size : kTrayIconSizes) {
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        EXPECT_EQ(image.size(), QSize(size, size)) << k << " " << size;
      }
    }
  }
  for (int k : {-1, 0, 8}) {
    EXPECT_TRUE(TrayTemperatureIcon(k, Q("21°"), false).isNull()) << k;
    EXPECT_TRUE(TrayTemperatureImage(k, Q("21°"), false, 16).isNull()) << k;
  }
  EXPECT_TRUE(TrayTemperatureImage(kSunnyPicture, Q("21°"), false, 7).isNull());
}

TEST(TrayTemperatureIcon, FreshWeatherWithoutDigitsIsThePicturesOwnIcon) {
  for (int k = 1; k <= ui::kWeatherPictureCount; ++k) {
    const QIcon icon = TrayTemperatureIcon(k, {}, false);
    for (int size : {16, 32})
      EXPECT_EQ(icon.pixmap(size).toImage(), ui::TrayIcon(k).pixmap(size).toImage()) << k << " " << size;
  }
  // Old weather without digits is still greyed: the picture alone must not pass for the weather now.
  const QImage fresh = TrayTemperatureImage(kSunnyPicture, {}, false, 32);
  const QImage old = TrayTemperatureImage(kSunnyPicture, {}, true, 32);
  EXPECT_GT(MaxSaturation(fresh), 0.5);
  EXPECT_LT(MaxSaturation(old), 0.01);
}

TEST(TrayTemperatureIcon, TheDigitsAreDrawnOnTheBadgeInsideTheIcon) {
  for (int size : kTrayIconSizes) {
    const QImage bare = TrayTemperatureImage(kSunnyPicture, {}, false, size);
    for (const char* digits : kDigits) {
      const QImage image = TrayTemperatureImage(kSunnyPicture, Q(digits), false, size);
      ASSERT_EQ(image.size(), QSize(size, size));
      EXPECT_NE(image, bare) << digits << " at " << size;
      // The sunny picture has no white: every white pixel is a digit's, and the badge is there around them.
      EXPECT_GE(CountOf(image, alarms::kTrayBadge), size) << digits << " at " << size;
      const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
      int ink = 0;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          if (argb.pixel(x, y) != alarms::kTrayDigitsInk.rgba()) continue;
          ++ink;
          // Never cut at the icon's edge, and on the badge in the icon's lower part, below the picture.
          EXPECT_TRUE(x >= 1 && x <= size - 2 && y >= size / 3 && y <= size - 2)
              << digits << " at " << size << ": ink at " << x << "," << y;
        }
      }
      // Solid white, not only the grey of smoothed edges: a stroke at least, even for a round "0°" at 22 pixels.
      EXPECT_GE(ink, size / 3) << digits << " at " << size;
    }
  }
}

TEST(TrayTemperatureIcon, EachTemperatureLooksDifferentAtEverySize) {
  for (int size : kTrayIconSizes) {
    for (const char* a : kDigits) {
      for (const char* b : kDigits) {
        if (a == b) continue;
        EXPECT_NE(TrayTemperatureImage(kSnowPicture, Q(a), false, size),
                  TrayTemperatureImage(kSnowPicture, Q(b), false, size))
            << a << " and " << b << " at " << size;
      }
    }
  }
}

TEST(TrayTemperatureIcon, OldWeatherIsGreyAndStillReadable) {
  for (int k = 1; k <= ui::kWeatherPictureCount; ++k) {
    for (int size : kTrayIconSizes) {
      const QImage fresh = TrayTemperatureImage(k, Q("-3°"), false, size);
      const QImage old = TrayTemperatureImage(k, Q("-3°"), true, size);
      EXPECT_NE(fresh, old) << k << " at " << size;
      // The fresh badge is the scheme's blue; the old icon has no colour left but the badge's faint slate.
      EXPECT_GE(MaxSaturation(fresh), 0.5) << k << " at " << size;
      EXPECT_LE(MaxSaturation(old), 0.2) << k << " at " << size;
      EXPECT_GE(CountOf(old, alarms::kTrayOldBadge), size) << k << " at " << size;
      EXPECT_EQ(CountOf(old, alarms::kTrayBadge), 0) << k << " at " << size;
      EXPECT_GE(CountOf(old, alarms::kTrayDigitsInk), size / 2) << k << " at " << size;
    }
  }
}

TEST(TrayTemperatureIcon, ColoursReadOnLightAndDarkPanels) {
  // Text on its badge: 7:1 for the digits of fresh weather, 4.5:1 for old ones.
  EXPECT_GE(Contrast(alarms::kTrayDigitsInk, alarms::kTrayBadge), 7.0);
  EXPECT_GE(Contrast(alarms::kTrayDigitsInk, alarms::kTrayOldBadge), 4.5);
  // The badge against a light panel, and its rim against a dark one: 3:1, as for any control's outline.
  const QColor lightPanels[] = {QColor(0xff, 0xff, 0xff), QColor(0xef, 0xf0, 0xf1), QColor(0xd6, 0xd6, 0xd6)};
  const QColor darkPanels[] = {QColor(0x00, 0x00, 0x00), QColor(0x23, 0x26, 0x29), QColor(0x3c, 0x3c, 0x3c)};
  for (const QColor& panel : lightPanels) {
    EXPECT_GE(Contrast(alarms::kTrayBadge, panel), 3.0) << panel.name().toStdString();
    EXPECT_GE(Contrast(alarms::kTrayOldBadge, panel), 3.0) << panel.name().toStdString();
  }
  for (const QColor& panel : darkPanels)
    EXPECT_GE(Contrast(alarms::kTrayBadgeRim, panel), 3.0) << panel.name().toStdString();
}

}  // namespace
}  // namespace nubivex::testing
