#include "app/trend_chart.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <map>

#include "ui/artwork.h"
#include "ui/theme.h"

namespace nubivex {
namespace {

namespace theme = ui::theme;

// The chart's rows, top to bottom, in pixels of its 578 x 288 place: the legend, the pictures, the plot (with
// room above and below for the values at its ends) and the two-line day headings.
constexpr int kLegendTop = 6;
constexpr int kLegendHeight = 16;
constexpr int kPictureTop = 26;
constexpr int kPictureSize = 24;
constexpr int kPlotTop = 70;
constexpr int kPlotBottomGap = 58;  // from the plot's bottom to the chart's bottom
constexpr int kScaleWidth = 38;     // the scale's numbers, left of the plot
constexpr int kRightGap = 12;
constexpr int kHeadingWidth = 34;   // the least width a heading needs ("周六" / "19日")
constexpr int kValueGap = 5;        // between a point and its value

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A heading as two short lines: "12日（今天）" becomes "12日" over "今天", so fifteen of them fit side by side.
QString HeadingLines(const std::string& label) {
  QString text = Q(label);
  const qsizetype open = text.indexOf(QChar(0xFF08));  // （
  if (open > 0) {
    QString inner = text.mid(open + 1);
    if (inner.endsWith(QChar(0xFF09))) inner.chop(1);  // ）
    return text.left(open) + QLatin1Char('\n') + inner;
  }
  return text;
}

const QImage& Picture(WeatherPicture p) {
  static std::map<int, QImage> cache;
  auto it = cache.find(p);
  if (it == cache.end()) it = cache.emplace(p, QImage::fromData(ui::WeatherPictureBytes(p))).first;
  return it->second;
}

}  // namespace

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
  // Reached with Tab like the list it stands in for, so a screen reader can land on it.
  setFocusPolicy(Qt::TabFocus);
}

void TrendChart::SetTrend(Trend trend, const QString& readout) {
  trend_ = std::move(trend);
  setAccessibleName(readout);
  update();
}

int TrendChart::HeadingRoom() const { return std::max(1, (width() - kScaleWidth - kRightGap) / kHeadingWidth); }

void TrendChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);

  // Reached with Tab, so the keyboard focus shows as the accent frame the other controls use.
  const qreal border = hasFocus() ? 2 : 1;
  const QRectF frame = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  p.setPen(QPen(hasFocus() ? theme::kAccent : theme::kRule, border));
  p.setBrush(theme::kChartBackground);
  p.drawRoundedRect(frame, 6, 6);

  const QRectF plot(kScaleWidth, kPlotTop, width() - kScaleWidth - kRightGap, height() - kPlotTop - kPlotBottomGap);
  const std::size_t n = trend_.Days.size();
  const double column = n ? plot.width() / static_cast<double>(n) : plot.width();
  const auto xAt = [&](const TrendDay& d) { return plot.left() + d.X * plot.width(); };
  const auto yAt = [&](double celsius) { return plot.bottom() - trend_.Y(celsius) * plot.height(); };

  // The other page's days: a shaded band from the legend's foot to the chart's bottom edge.
  p.setPen(Qt::NoPen);
  p.setBrush(theme::kChartOtherDays);
  for (std::size_t i = 0; i < n; ++i) {
    if (trend_.Days[i].OwnPage) continue;
    std::size_t j = i;
    while (j + 1 < n && !trend_.Days[j + 1].OwnPage) ++j;
    p.drawRect(QRectF(plot.left() + column * i, kPictureTop - 3, column * (j - i + 1), height() - kPictureTop + 2));
    i = j;
  }

  // Legend: the unit on the left, the two lines' keys on the right.
  p.setFont(theme::Font(12));
  const QFontMetrics fm(p.font());
  p.setPen(theme::kTextSecondary);
  p.drawText(QRectF(8, kLegendTop, 120, kLegendHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("气温（℃）"));
  double keyRight = width() - kRightGap;
  for (const auto& [caption, colour] : {std::pair{QStringLiteral("最低"), theme::kChartLow},
                                        std::pair{QStringLiteral("最高"), theme::kChartHigh}}) {
    const double textWidth = fm.horizontalAdvance(caption);
    const double y = kLegendTop + kLegendHeight / 2.0;
    p.setPen(colour);
    p.drawText(QRectF(keyRight - textWidth, kLegendTop, textWidth, kLegendHeight), Qt::AlignVCenter, caption);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(keyRight - textWidth - 24, y), QPointF(keyRight - textWidth - 6, y));
    p.setBrush(colour);
    p.drawEllipse(QPointF(keyRight - textWidth - 15, y), 2.5, 2.5);
    keyRight -= textWidth + 40;
  }

  // The scale: a faint rule per mark, its number left of the plot.
  p.setFont(theme::Font(11));
  for (const int tick : trend_.Ticks()) {
    const double y = yAt(tick);
    p.setPen(QPen(tick == 0 && trend_.Bottom < 0 ? theme::kSwitchOff : theme::kRule, 1));
    p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    p.setPen(theme::kTextSecondary);
    p.drawText(QRectF(0, y - 8, kScaleWidth - 6, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(tick));
  }

  // Headings and pictures: every day when they fit, else every n-th.
  const std::size_t step = trend_.LabelStep(static_cast<std::size_t>(HeadingRoom()));
  const double pictureSize = std::min<double>(kPictureSize, column - 4);
  for (std::size_t i = 0; i < n; i += step) {
    const TrendDay& d = trend_.Days[i];
    const double x = xAt(d);
    const double slot = std::max(column * step, static_cast<double>(kHeadingWidth));
    p.setPen(d.OwnPage ? theme::kText : theme::kTextSecondary);
    p.drawText(QRectF(x - slot / 2, plot.bottom() + 22, slot, 34), Qt::AlignHCenter | Qt::AlignTop,
               HeadingLines(d.Label));
    if (d.Picture != kNoPicture && pictureSize >= 12) {
      const QRectF target(x - pictureSize / 2, kPictureTop + (kPictureSize - pictureSize) / 2, pictureSize,
                          pictureSize);
      p.drawImage(target, Picture(d.Picture));
    }
  }

  if (!trend_.HasValues) {
    p.setFont(theme::Font(13));
    p.setPen(theme::kTextSecondary);
    p.drawText(plot, Qt::AlignCenter, QStringLiteral("没有可以画出的气温"));
    return;
  }

  // The lines, each run of days with a value joined; a lone day is a dot only.
  const bool values = column >= 26;  // below that the numbers would run into each other
  // Where the days stand closer than a dot is wide (a hostile page of hundreds of days), the line alone shows
  // them: a dot per day would only blur it and cost most of the paint. A lone day still gets its dot.
  const bool dots = column >= 6;
  const auto drawLine = [&](std::optional<double> TrendDay::*value, const std::vector<TrendRun>& runs,
                            const QColor& colour, bool above) {
    p.setBrush(Qt::NoBrush);
    if (dots) {
      p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
      // Hundreds of days to a pixel: a plain one-pixel line, which the raster engine draws in time linear in the
      // days (a wide or smoothed stroke of such a zigzag grows much faster), and which looks the same there.
      QPen thin(colour, 0);
      thin.setCosmetic(true);
      p.setPen(thin);
      p.setRenderHint(QPainter::Antialiasing, false);
    }
    QPolygonF line;
    for (const TrendRun& run : runs) {
      line.clear();
      for (std::size_t i = run.First; i <= run.Last; ++i) {
        line.append(QPointF(xAt(trend_.Days[i]), yAt(*(trend_.Days[i].*value))));
      }
      p.drawPolyline(line);
    }
    p.setRenderHint(QPainter::Antialiasing);
    const double dot = std::clamp(column / 8, 1.5, 3.5);
    p.setFont(theme::Font(11, true));
    const QFontMetrics vm(p.font());
    for (std::size_t i = 0; i < n; ++i) {
      const TrendDay& d = trend_.Days[i];
      if (!(d.*value)) continue;
      const bool lone = (i == 0 || !(trend_.Days[i - 1].*value)) && (i + 1 == n || !(trend_.Days[i + 1].*value));
      if (!dots && !lone) continue;
      const QPointF at(xAt(d), yAt(*(d.*value)));
      p.setPen(QPen(colour, 1.5));
      p.setBrush(theme::kChartBackground);
      p.drawEllipse(at, dot, dot);
      if (!values) continue;
      const QString text = Q(TrendCelsiusText(*(d.*value)));
      const double h = vm.height();
      double top = above ? at.y() - kValueGap - h : at.y() + kValueGap;
      // Values at the scale's ends stay inside the plot's surroundings, never over the pictures or headings.
      top = std::clamp(top, static_cast<double>(kPictureTop + kPictureSize), plot.bottom() + 20 - h);
      p.setPen(colour);
      p.drawText(QRectF(at.x() - column / 2, top, column, h), Qt::AlignHCenter | Qt::AlignVCenter, text);
    }
  };
  drawLine(&TrendDay::High, trend_.HighRuns(), theme::kChartHigh, true);
  drawLine(&TrendDay::Low, trend_.LowRuns(), theme::kChartLow, false);
}

}  // namespace nubivex
