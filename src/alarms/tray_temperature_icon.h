#pragma once
// The tray icon that shows the temperature: the weather picture with the digits ("-3°", from TrayDigitsText) on
// a solid badge across its foot, drawn for each size notification areas ask for. The badge is dark with white
// digits whatever the panel is, so the digits read on light and dark panels alike; weather that is old is drawn
// grey, picture and badge. Pure drawing: values in, images out, nothing kept. UI thread (it lays out text).
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

namespace nubivex::alarms {

// The sizes notification areas ask for (16, 22, 24 and 32 px), and 48 and 64 for the same at twice the scale.
inline constexpr int kTrayIconSizes[] = {16, 22, 24, 32, 48, 64};

// Digits on the badge, and the badge of fresh and of old weather.
inline const QColor kTrayDigitsInk{0xff, 0xff, 0xff};
inline const QColor kTrayBadge{0x1d, 0x38, 0x5c};
inline const QColor kTrayOldBadge{0x5f, 0x66, 0x70};
// The badge's rim: a thin light edge that keeps the dark badge apart from a dark panel.
inline const QColor kTrayBadgeRim{0xea, 0xf2, 0xfb};

// Weather picture k (1..7) at `size` pixels square, with `digits` (empty: the picture alone, as big as the
// icon) and greyed when `old`. A null image for any other k or a size under 8.
QImage TrayTemperatureImage(int picture, QString digits, bool old, int size);

// The same at every size of kTrayIconSizes. Fresh weather without digits is the picture's own tray icon
// (ui::TrayIcon), pixel for pixel. Null for k outside 1..7.
QIcon TrayTemperatureIcon(int picture, const QString& digits, bool old);

}  // namespace nubivex::alarms
