#pragma once
// The temperature chart of a forecast page: paints a Trend (weather/trend.h) and nothing else, so what it shows
// is decided by the model and tested there. The high and low lines with their values in ℃, a gap where a value
// is missing, the day headings under the plot and each day's weather picture above it; the other page's days
// (when the chart shows the whole fortnight) stand on a shaded band. Vector drawing throughout, so it stays crisp
// at any scale. Its accessible name is the readout it was given: a screen reader hears every value. UI thread.
#include <QString>
#include <QWidget>

#include "weather/trend.h"

namespace nubivex {

class TrendChart : public QWidget {
  Q_OBJECT
 public:
  explicit TrendChart(QWidget* parent = nullptr);

  // Shows `trend`; `readout` (TrendReadout) becomes the accessible name.
  void SetTrend(Trend trend, const QString& readout);
  const Trend& Shown() const { return trend_; }

  // Headings are written for at most this many days; a longer page writes every n-th (Trend::LabelStep).
  int HeadingRoom() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Trend trend_;
};

}  // namespace nubivex
