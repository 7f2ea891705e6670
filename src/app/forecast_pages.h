#pragma once
// The seven-day and the days 8-15 pages: each page button downloads its forecast page again on a worker, and
// the UI thread keeps the days (SevenDayTable, FifteenDayTable, owned here) and rebuilds the page's list (or
// says the fetch failed). UI thread only.
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "app/background.h"
#include "app/main_window.h"
#include "app/weather_source.h"
#include "weather/fetchers.h"
#include "weather/presentation.h"
#include "weather/records.h"

namespace nubivex {

class ForecastPages : public QObject {
  Q_OBJECT
 public:
  // Fewer days than this on a page count as a failed fetch.
  static constexpr std::size_t kMinimumDays = 7;

  // `source` is read at every press; it and the window must outlive this object.
  ForecastPages(MainWindow& window, const WeatherSource& source, QObject* parent = nullptr);

  // Clicks of 超级按钮EX1 and 超级按钮EX3: the loading page, then a download on a worker. A press while the
  // same button's download still runs is ignored.
  void StartSevenDayForecast();
  void StartFifteenDayForecast();
  bool SevenDayRunning() const { return sevenDayRunning_; }
  bool FifteenDayRunning() const { return fifteenDayRunning_; }

  // Rebuilds `list` from `table` and shows `successPage`; with fewer than kMinimumDays days it says
  // "获取数据失败" (with the cause when the service could not be asked), shows the main page and leaves the list as
  // it was. Each list shows a day's low, then its high. When the user has gone to another page while this page's
  // download ran, no page is shown: the list is filled (or the message said) and the user stays where they went.
  // The first kRowsAtOnce rows (every real page) are in the list on return; the rows of a longer table follow
  // from the event loop a few milliseconds' worth at a time, so a hostile page of thousands of days never holds
  // the UI thread for more than a frame or so. A new fill of the same list stops an unfinished one.
  void FillForecastList(const ForecastTable& table, const DocumentResult& result, ui::SuperList* list,
                        Page successPage);
  static constexpr std::size_t kRowsAtOnce = 100;
  // Whether rows of a long table are still being added to `list`.
  bool Filling(const ui::SuperList* list) const;

  const ForecastTable& SevenDayTable() const { return sevenDayTable_; }
  const ForecastTable& FifteenDayTable() const { return fifteenDayTable_; }
  // The days the list of `page` (SevenDay or FifteenDay) shows: those of its last successful fill, which a
  // failed download leaves in place. Null before the first. Valid until the next fill of that list.
  const ForecastTable* ListedDays(Page page) const;

 signals:
  // After a fetch has been shown: `filled` false when the failure message was shown instead.
  void forecastShown(int successPage, bool filled);

 private:
  // A forecast as the worker hands it over: the days and how the page's download ended.
  struct FetchedForecast {
    ForecastTable Days;
    DocumentResult Result;
  };
  using FetchDays = ForecastTable (*)(const ServiceHosts&, const std::string&, DocumentResult*, const FetchOptions&);
  using ShowDays = void (ForecastPages::*)(const ForecastTable&, const DocumentResult&);
  // One page button's press: ignored while its download runs, else the loading page and a download on a worker
  // whose days `show` puts on the page. `running` and `left` are that page's flags.
  void StartForecast(bool& running, bool& left, FetchDays fetch, ShowDays show);
  void ShowSevenDayForecast(const ForecastTable& table, const DocumentResult& result);
  void ShowFifteenDayForecast(const ForecastTable& table, const DocumentResult& result);
  // Adds rows from `next` on until the table ends or the time slice is used up; schedules itself again when
  // rows remain and no newer fill of the list began.
  void AddRows(std::shared_ptr<const ForecastTable> table, ui::SuperList* list, ForecastPageKind kind, std::size_t next,
               std::uint64_t generation, bool firstSlice);
  std::map<const ui::SuperList*, std::uint64_t> fillGeneration_;
  std::map<const ui::SuperList*, bool> filling_;
  MainWindow& window_;
  const WeatherSource& source_;
  ForecastTable sevenDayTable_ = InitialForecastTable();
  ForecastTable fifteenDayTable_ = InitialForecastTable();
  std::shared_ptr<const ForecastTable> listedSevenDays_;
  std::shared_ptr<const ForecastTable> listedFifteenDays_;
  bool sevenDayRunning_ = false;
  bool fifteenDayRunning_ = false;
  // The page changed while the download ran: the user left its loading page.
  bool sevenDayLeft_ = false;
  bool fifteenDayLeft_ = false;
  BackgroundReceiver receiver_;  // last: detached first, so no late result reaches a half-destroyed object
};

}  // namespace nubivex
