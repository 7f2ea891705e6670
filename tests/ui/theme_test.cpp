// The scheme's contrast: every text colour against every background it is drawn on reads at 4.5:1 or more
// (WCAG 2 relative luminance), so small text stays legible on every page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>
#include <QWidget>

#include <cmath>

#include "ui/radio_button.h"
#include "ui/theme.h"

namespace nubivex::ui::theme {
namespace {

// WCAG relative luminance. Each channel in 0..1 is linearised (divided by 12.92 at or below
// 0.03928, otherwise ((v+0.055)/1.055)^2.4) and then weighted, so white gives 1 and black gives 0.
double Luminance(const QColor& c) {
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter luminance goes on top, so argument order does not matter. The result runs from 1 for
// equal colours to 21 for black on white: (1 + 0.05) / (0 + 0.05) = 21.
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Theme, EveryTextReadsAtLeast4point5To1OnItsBackground) {
  const QColor white(Qt::white);
  struct Pair {
    const char* what;
    QColor text;
    QColor background;
  };
  // Each pair is a text colour and a background it is drawn on. Backgrounds written as literals
  // here are checked as given.
  const Pair pairs[] = {
      {"values and captions on the card", kText, kCard},
      {"values on the card's shade", kText, kCardShade},
      {"secondary text (captions, sun times, English words) on the card", kTextSecondary, kCard},
      {"secondary text on the card's shade", kTextSecondary, kCardShade},
      {"the observation time on the card's shade", kHint, kCardShade},
      {"the observation time on the card", kHint, kCard},
      {"the grey hint in an edit box", kHint, white},
      {"the temperature and the update link on the card", kAccent, kCard},
      {"the temperature and the update link on the card's shade", kAccent, kCardShade},
      {"the alarm summary", kText, QColor(0xed, 0xf4, 0xfc)},
      {"list text", kText, white},
      {"list text, alternate rows", kText, QColor(0xf4, 0xf8, 0xfc)},
      {"list header", QColor(0x3a, 0x4b, 0x5f), QColor(0xea, 0xf1, 0xf8)},
      {"chart: highs", kChartHigh, kChartBackground},
      {"chart: highs of the other page's days", kChartHigh, kChartOtherDays},
      {"chart: lows", kChartLow, kChartBackground},
      {"chart: lows of the other page's days", kChartLow, kChartOtherDays},
      {"chart: headings and scale", kTextSecondary, kChartBackground},
      {"chart: headings of the other page's days", kTextSecondary, kChartOtherDays},
      {"button text", kAccentHover, kAccentSoft},
      {"button text, hovered", kAccentHover, QColor(0xd3, 0xe6, 0xf8)},
      {"button text, pressed", kAccentHover, QColor(0xc2, 0xdc, 0xf4)},
      {"blue button text", white, kAccent},
      {"blue button text, hovered", white, kAccentHover},
      {"close button", kTextSecondary, kCard},
      {"close button, hovered", white, kDanger},
      {"selected text in an edit box", white, kAccent},
      {"side column: page buttons and name, top", kSidebarText, kSidebarTop},
      {"side column: page buttons and name, bottom", kSidebarText, kSidebarBottom},
      {"side column: the countdown, top", kSidebarMuted, kSidebarTop},
      {"side column: the countdown, bottom", kSidebarMuted, kSidebarBottom},
  };
  // Every pair is checked even after a failure. The message names both colours as #rrggbb and
  // gives the ratio found.
  for (const Pair& p : pairs) {
    EXPECT_GE(Contrast(p.text, p.background), 4.5)
        << p.what << ": " << p.text.name().toStdString() << " on " << p.background.name().toStdString() << " is "
        << Contrast(p.text, p.background);
  }
}

TEST(Theme, TheContrastFormulaGivesTheKnownValues) {
  EXPECT_NEAR(Contrast(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(Contrast(Qt::white, Qt::white), 1.0, 1e-9);
  // A value between the extremes, well under 4.5, so the formula is checked away from its end
  // points too.
  EXPECT_NEAR(Contrast(QColor(0x9a, 0xa7, 0xb5), QColor(0xe6, 0xef, 0xf9)), 2.11, 0.01);
}

// On a dark desktop the program keeps its own light look: the parts a style draws from the application's
// palette (a radio button's indicator) and tooltips, windows of their own, included.
TEST(Theme, TheProgramKeepsItsLookOnADarkDesktop) {
  const QPalette desktop = QApplication::palette();
  const QPalette toolTipBefore = QToolTip::palette();
  QPalette dark = desktop;
  // Darkens the backgrounds and lightens the texts in both the application palette and the tooltip
  // palette before ApplyApplicationLook runs, so the program's look must override a dark desktop
  // already in place.
  for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::ToolTipBase})
    dark.setColor(role, QColor(0x20, 0x20, 0x20));
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
    dark.setColor(role, QColor(0xee, 0xee, 0xee));
  QApplication::setPalette(dark);
  QToolTip::setPalette(dark);
  ApplyApplicationLook();

  // Radio buttons on a page as the main window builds it: the kit's style sheet, the kit's palette.
  QWidget page;
  page.setStyleSheet(StyleSheet());
  ApplyPalette(&page);
  RadioButton off(QStringLiteral("询问"), &page);
  RadioButton on(QStringLiteral("直接退出"), &page);
  on.move(0, 40);
  on.SetChecked(true);
  page.resize(200, 80);
  page.show();
  // Asks the style for the indicator's rectangle and reads the grabbed pixel at its centre. The
  // point is scaled by the device pixel ratio because the grabbed image is in device pixels.
  const auto indicatorCentre = [](RadioButton& radio) {
    QStyleOptionButton option;
    option.initFrom(&radio);
    const QRect r = radio.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &radio);
    return radio.grab().toImage().pixelColor(r.center() * radio.devicePixelRatioF());
  };
  // A luminance above 0.7 means the unchecked indicator stays near white under the dark palette.
  EXPECT_GT(Luminance(indicatorCentre(off)), 0.7) << "an unchecked indicator is light, as on a light desktop";
  EXPECT_GE(Contrast(indicatorCentre(on), indicatorCentre(off)), 3.0) << "a checked one is told apart at a glance";

  QWidget owner;
  owner.resize(200, 50);
  owner.show();
  QToolTip::showText(owner.mapToGlobal(QPoint(10, 10)), QStringLiteral("雷阵雨 - 25℃ (14:30)"), &owner);
  QWidget* tip = nullptr;
  // A tooltip is a top-level widget of Qt's class QTipLabel; the visible one is taken.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
  }
  ASSERT_NE(tip, nullptr) << "the tooltip was not shown";
  const QPalette seen = tip->palette();
  EXPECT_EQ(seen.color(QPalette::ToolTipBase), QColor(Qt::white));
  EXPECT_EQ(seen.color(QPalette::ToolTipText), kText);
  // The tooltip must use the program's first font family, not only its colours.
  EXPECT_TRUE(tip->font().families().contains(FontFamilies().value(0)));
  QToolTip::hideText();
  // Puts back both palettes that were replaced at the start of this test.
  QApplication::setPalette(desktop);
  QToolTip::setPalette(toolTipBefore);
}

}  // namespace
}  // namespace nubivex::ui::theme
