#pragma once
// One calm colour scheme and one font list for every control, so the window reads the same on light and dark
// desktops: the window paints all of its own backgrounds and never borrows the desktop's palette.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

class QWidget;

namespace nubivex::ui::theme {

// Left column (window background).
inline const QColor kSidebarTop{0x1d, 0x38, 0x5c};
inline const QColor kSidebarBottom{0x25, 0x4b, 0x74};
inline const QColor kSidebarText{0xea, 0xf2, 0xfb};
inline const QColor kSidebarMuted{0xa9, 0xbf, 0xd6};
inline const QColor kSidebarRule{0x4a, 0x6a, 0x90};
inline const QColor kMarker{0x7c, 0xcb, 0xff};

// Right side (the card drawn by the background picture). Every text colour reads at 4.5:1 or more against every
// background it is drawn on (theme_test.cpp holds the pairs), the card's darkest shade (kCardShade) included.
inline const QColor kCard{0xf7, 0xfa, 0xfd};
inline const QColor kCardShade{0xe6, 0xef, 0xf9};  // the lower part of the card picture
inline const QColor kText{0x1f, 0x2d, 0x3d};
inline const QColor kTextSecondary{0x5b, 0x6b, 0x7f};
inline const QColor kHint{0x5c, 0x6c, 0x80};
inline const QColor kRule{0xd5, 0xdf, 0xea};
inline const QColor kAccent{0x26, 0x6d, 0xb1};
inline const QColor kAccentHover{0x1f, 0x5f, 0x9c};
inline const QColor kAccentSoft{0xe3, 0xef, 0xfb};
inline const QColor kSwitchOff{0xc3, 0xce, 0xda};
inline const QColor kDanger{0xcc, 0x3f, 0x43};

// The temperature chart: white like the lists, the other page's days on the lists' alternate shade, the high
// line warm and the low line in the accent colour; their values are written in the line's colour.
inline const QColor kChartBackground{0xff, 0xff, 0xff};
inline const QColor kChartOtherDays{0xf4, 0xf8, 0xfc};
inline const QColor kChartHigh{0xb9, 0x4a, 0x1f};
inline const QColor kChartLow = kAccent;

// The form's font is Microsoft YaHei; elsewhere the first installed CJK sans serif of this list stands in.
QStringList FontFamilies();
QFont Font(int pixelSize, bool bold = false);

// The kit's style sheet, made once; it only names this kit's classes, so dialogs keep the desktop's look.
// Main thread only.
const QString& StyleSheet();
// Sets the kit's style sheet on `scope`, for it and the widgets it holds. Give it to the smallest widgets that
// hold the kit's styled controls (buttons, edit boxes, group boxes, radio buttons, lists), not to a whole
// window: Qt polishes every widget under a style sheet through its style-sheet style, which keeps rules and
// palettes for each of them as long as it lives (about 0.9 MiB for the main window's plain labels and panels).
// Main thread only.
void ApplyStyleSheet(QWidget* scope);
// Sets on one of the kit's controls only the rules of the kit's style sheet that name its class: a control
// that stands alone among plain labels, with no scope of its own. Main thread only.
void StyleControl(QWidget* control);

// The kit's palette (text and window colours) over `base`, whatever the desktop's theme is.
QPalette Palette(QPalette base);
// Gives a widget the kit's palette.
void ApplyPalette(QWidget* widget);
// Gives the whole program, tooltips included, the kit's palette (and tooltips its font), whatever the desktop's
// theme. Once, after the application exists.
void ApplyApplicationLook();

}  // namespace nubivex::ui::theme
