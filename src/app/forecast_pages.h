#pragma once
// The seven-day and the days 8-15 pages: each page button downloads its forecast page again on a worker, and
// the UI thread stores the days in WeatherState and rebuilds the page's list (or says the fetch failed).
#include <QObject>

#include <functional>

#include "app/background.h"
#include "weather/service.h"
#include "weather/weather_state.h"

namespace nubivex {

class MainWindow;
namespace ui {
class SuperList;
}

class ForecastPages : public QObject {
  Q_OBJECT
 public:
  // Fewer days than this on a page count as a failed fetch.
  static constexpr std::size_t kMinimumDays = 7;

  // `hosts` is asked at every press: the program reads the service's hosts only when its window is created.
  ForecastPages(MainWindow& window, std::function<ServiceHosts()> hosts, QObject* parent = nullptr);

  // Clicks of 超级按钮EX1 and 超级按钮EX3: the loading page, then a download on a worker. A press while the
  // same button's download still runs is ignored.
  void StartSevenDayForecast();
  void StartFifteenDayForecast();
  bool SevenDayRunning() const { return sevenDayRunning_; }
  bool FifteenDayRunning() const { return fifteenDayRunning_; }

  // Rebuilds `list` from `table` and shows `successPage`; with fewer than kMinimumDays days it says
  // "获取数据失败", shows the main page and leaves the list as it was.
  void FillForecastList(const ForecastTable& table, ui::SuperList* list, int successPage);

 signals:
  // After a fetch has been shown: `filled` false when the failure message was shown instead.
  void forecastShown(int successPage, bool filled);

 private:
  void ShowSevenDayForecast(const ForecastTable& table);
  void ShowFifteenDayForecast(const ForecastTable& table);
  template <typename T>
  T* Control(const char* name) const;

  MainWindow& window_;
  std::function<ServiceHosts()> hosts_;
  bool sevenDayRunning_ = false;
  bool fifteenDayRunning_ = false;
  BackgroundReceiver receiver_;  // last: detached first, so no late result reaches a half-destroyed object
};

}  // namespace nubivex
