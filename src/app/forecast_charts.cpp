#include "app/forecast_charts.h"

#include "app/trend_chart.h"
#include "weather/trend.h"

namespace nubivex {
namespace {

Page OtherPage(Page page) { return page == Page::SevenDay ? Page::FifteenDay : Page::SevenDay; }

ForecastPageKind Kind(Page page) {
  return page == Page::SevenDay ? ForecastPageKind::SevenDay : ForecastPageKind::FifteenDay;
}

}  // namespace

ForecastCharts::ForecastCharts(MainWindow& window, const ForecastPages& pages, std::function<bool()> chartByDefault,
                               QObject* parent)
    : QObject(parent), window_(window), pages_(pages), chartByDefault_(std::move(chartByDefault)) {
  // The pages are built when first shown or filled; asking for their controls here would build them at start.
  for (const Page page : {Page::SevenDay, Page::FifteenDay}) {
    window_.WhenBuilt(page, this, [this, page] { WireControls(page); });
  }
  connect(&pages_, &ForecastPages::forecastShown, this, &ForecastCharts::OnForecastShown);
}

void ForecastCharts::WireControls(Page page) {
  connect(Controls(page).ChartView, &ui::Button::clicked, this, [this, page] { ShowChart(page, !ChartShown(page)); });
  connect(Controls(page).Fortnight, &ui::Button::clicked, this,
          [this, page] { ShowFortnight(page, !FortnightShown(page)); });
  Update(page);
}

const ForecastPage& ForecastCharts::Controls(Page page) const {
  return page == Page::SevenDay ? window_.SevenDay() : window_.FifteenDay();
}

void ForecastCharts::ShowChart(Page page, bool chart) {
  State(page).Chart = chart;
  Update(page);
}

void ForecastCharts::ShowFortnight(Page page, bool fortnight) {
  State(page).Fortnight = fortnight;
  Update(page);
}

void ForecastCharts::OnForecastShown(int page, bool filled) {
  // A failed download changes nothing the list shows, so the charts stay as they were too.
  if (!filled) return;
  const Page filledPage = static_cast<Page>(page);
  PageState& state = State(filledPage);
  state.Chart = chartByDefault_ && chartByDefault_();
  state.Fortnight = false;
  Update(filledPage);
  // The other page's chart may now reach the whole fortnight, or show these newer days in it.
  Update(OtherPage(filledPage));
}

void ForecastCharts::Update(Page page) {
  // A page not built yet shows nothing; WireControls brings it up to date when it is.
  if (!window_.Built(page)) return;
  const ForecastPage& c = Controls(page);
  const ForecastTable* own = pages_.ListedDays(page);
  const ForecastTable* other = pages_.ListedDays(OtherPage(page));
  const bool fortnightAtHand = own && other;
  PageState& state = State(page);
  if (!fortnightAtHand) state.Fortnight = false;

  Trend trend;
  std::string title = page == Page::SevenDay ? "7日气温" : "8-15日气温";
  if (state.Fortnight) {
    const ForecastTable& seven = page == Page::SevenDay ? *own : *other;
    const ForecastTable& later = page == Page::SevenDay ? *other : *own;
    trend = MakeFortnightTrend(seven, later, Kind(page));
    title = "15日气温";
  } else {
    trend = MakeTrend(own ? *own : ForecastTable{}, Kind(page));
  }
  const QString readout = QString::fromStdString(TrendReadout(trend, title));
  c.Chart->SetTrend(std::move(trend), readout);

  c.List->setVisible(!state.Chart);
  c.Chart->setVisible(state.Chart);
  c.ChartView->SetCaption(state.Chart ? QStringLiteral("列表") : QStringLiteral("气温图表"));
  c.Fortnight->setVisible(state.Chart && fortnightAtHand);
  c.Fortnight->SetCaption(state.Fortnight ? QStringLiteral("只看本页") : QStringLiteral("显示15天"));
}

}  // namespace nubivex
