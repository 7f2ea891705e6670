#pragma once
// The temperature charts of the two forecast pages. Each page shows either its list or its chart, in the same
// place; the page's chart button switches between them, and a fill of the page (a download that brought its
// days) brings back the default view: the list, or the chart when the settings page asks for it. A chart shows
// exactly the days its page's list shows (the days of the page's last successful fill, kept when a later
// download fails, as the list keeps its rows); once both lists hold days, either chart can also show all fifteen
// with the second button. Data flows one way: the listed days (ForecastPages) -> Trend -> the chart widget.
// UI thread only.
#include <QObject>

#include <functional>

#include "app/forecast_pages.h"
#include "app/main_window.h"

namespace nubivex {

class ForecastCharts : public QObject {
  Q_OBJECT
 public:
  // `chartByDefault` tells, at each fill, whether the page opens on its chart. The window and the pages must
  // outlive this object.
  ForecastCharts(MainWindow& window, const ForecastPages& pages, std::function<bool()> chartByDefault,
                 QObject* parent = nullptr);

  // Whether the page (SevenDay or FifteenDay) shows its chart, and whether that chart shows all fifteen days.
  bool ChartShown(Page page) const { return State(page).Chart; }
  bool FortnightShown(Page page) const { return State(page).Fortnight; }
  // Shows the page's chart (true) or its list (false); the same as the page's chart button.
  void ShowChart(Page page, bool chart);
  // Shows all fifteen days on the page's chart (when both lists hold days) or the page's own.
  void ShowFortnight(Page page, bool fortnight);

 private:
  struct PageState {
    bool Chart = false;
    bool Fortnight = false;
  };
  const PageState& State(Page page) const { return page == Page::SevenDay ? seven_ : fifteen_; }
  PageState& State(Page page) { return page == Page::SevenDay ? seven_ : fifteen_; }
  const ForecastPage& Controls(Page page) const;
  // Connects a page's chart buttons and shows its view, once the window has built the page.
  void WireControls(Page page);
  // Builds the page's chart from the listed days and shows the page's view as its state says.
  void Update(Page page);
  void OnForecastShown(int page, bool filled);

  MainWindow& window_;
  const ForecastPages& pages_;
  std::function<bool()> chartByDefault_;
  PageState seven_;
  PageState fifteen_;
};

}  // namespace nubivex
