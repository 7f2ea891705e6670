/*
 * Downloads a forecast page on a worker for each button press and puts its days in that page's
 * list on the UI thread. StartForecast marks the page running, shows the loading page and hands
 * the fetch to the receiver. The result comes back through the page's Show member, which stores
 * the table and calls FillForecastList. That either reports the failure or replaces the list's
 * rows and starts AddRows, which adds rows in slices and reschedules itself. A per-list generation
 * number lets a newer fill stop an older one.
 */
#include "app/forecast_pages.h"

#include <QElapsedTimer>
#include <QTimer>

#include "app/main_window.h"
#include "ui/artwork.h"
#include "ui/message_box.h"
#include "ui/widgets.h"
#include "weather/fetchers.h"
#include "weather/presentation.h"

namespace nubivex {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

ForecastPages::ForecastPages(MainWindow& window, const WeatherSource& source, QObject* parent)
    : QObject(parent), window_(window), source_(source) {
  connect(window_.Main().SevenDay, &ui::Button::clicked, this, &ForecastPages::StartSevenDayForecast);
  connect(window_.Main().FifteenDay, &ui::Button::clicked, this, &ForecastPages::StartFifteenDayForecast);
  connect(window_.Pages(), &QStackedWidget::currentChanged, this, [this] {
    // Once a page change during the download sets the flag, later changes keep it set until the
    // next press clears it.
    sevenDayLeft_ = sevenDayLeft_ || sevenDayRunning_;
    fifteenDayLeft_ = fifteenDayLeft_ || fifteenDayRunning_;
  });
}

void ForecastPages::StartSevenDayForecast() {
  StartForecast(sevenDayRunning_, sevenDayLeft_, &FetchSevenDayForecast, &ForecastPages::ShowSevenDayForecast);
}

void ForecastPages::StartFifteenDayForecast() {
  StartForecast(fifteenDayRunning_, fifteenDayLeft_, &FetchFifteenDayForecast,
                &ForecastPages::ShowFifteenDayForecast);
}

void ForecastPages::StartForecast(bool& running, bool& left, FetchDays fetch, ShowDays show) {
  if (running) return;
  running = true;
  window_.ShowPage(Page::Loading);
  // Cleared only after the switch to the loading page, since that switch can itself change the
  // current page while running is already true.
  left = false;
  // Every press downloads again: nothing of an earlier fetch is reused.
  receiver_.Run(
      [fetch, hosts = source_.Hosts, city = source_.CityCode] {
        FetchedForecast f;
        f.Days = fetch(hosts, city, &f.Result, FetchOptions{});
        return f;
      },
      [this, show](const FetchedForecast& f) { (this->*show)(f.Days, f.Result); });
}

void ForecastPages::ShowSevenDayForecast(const ForecastTable& table, const DocumentResult& result) {
  // Stored even when the fetch failed or brought too few days; the list and ListedDays keep the
  // last successful days instead.
  sevenDayTable_ = table;
  // The button counts as busy until its result is on screen, failure message included.
  FillForecastList(sevenDayTable_, result, window_.SevenDay().List, Page::SevenDay);
  sevenDayRunning_ = false;
}

void ForecastPages::ShowFifteenDayForecast(const ForecastTable& table, const DocumentResult& result) {
  fifteenDayTable_ = table;
  FillForecastList(fifteenDayTable_, result, window_.FifteenDay().List, Page::FifteenDay);
  fifteenDayRunning_ = false;
}

void ForecastPages::FillForecastList(const ForecastTable& table, const DocumentResult& result, ui::SuperList* list,
                                     Page successPage) {
  const bool seven = successPage == Page::SevenDay;
  // Whether the user still waits on the loading page: only then is a page chosen for them.
  const bool waiting = !(seven ? sevenDayLeft_ : fifteenDayLeft_);
  // A fetch that was made but brought, say, 6 days counts as failed, because kMinimumDays is 7.
  if (!result.Fetched() || table.size() < kMinimumDays) {
    // The message names the cause when the service could not be asked; a page with too few days says only
    // that the data could not be had.
    ui::MessageBox(Q(ForecastFailureText(result)), {ui::MessageBoxChoice::Ok, ui::MessageBoxIcon::Error}, {}, &window_);
    if (waiting) window_.ShowPage(Page::Main);
    emit forecastShown(static_cast<int>(successPage), false);
    return;
  }
  // The old rows go only once the new days have passed the check above.
  ui::DeleteItem_SuperListboxEx(list, -1);
  // One copy of the days serves the list's slice-at-a-time fill and the charts (ListedDays).
  auto listed = std::make_shared<const ForecastTable>(table);
  (seven ? listedSevenDays_ : listedFifteenDays_) = listed;
  // A list not seen before starts at 0 in the map, so its first fill gets 1; any AddRows chain
  // still scheduled with an older number stops at its next call.
  const std::uint64_t generation = ++fillGeneration_[list];
  AddRows(std::move(listed), list, seven ? ForecastPageKind::SevenDay : ForecastPageKind::FifteenDay, 0, generation,
          true);
  if (waiting) window_.ShowPage(successPage);
  emit forecastShown(static_cast<int>(successPage), true);
}

const ForecastTable* ForecastPages::ListedDays(Page page) const {
  return (page == Page::SevenDay ? listedSevenDays_ : listedFifteenDays_).get();
}

bool ForecastPages::Filling(const ui::SuperList* list) const {
  const auto it = filling_.find(list);
  return it != filling_.end() && it->second;
}

void ForecastPages::AddRows(std::shared_ptr<const ForecastTable> table, ui::SuperList* list, ForecastPageKind kind,
                            std::size_t next, std::uint64_t generation, bool firstSlice) {
  if (fillGeneration_[list] != generation) return;  // a newer fill took the list over
  constexpr qint64 kSliceMs = 8;
  QElapsedTimer slice;
  slice.start();
  for (; next < table->size(); ++next) {
    // The first slice is bounded by count, so up to kRowsAtOnce rows are in before
    // FillForecastList returns; later slices by time, about 8 ms each. With 250 days: 100 rows
    // now, the other 150 over the following slices.
    if (firstSlice ? next >= kRowsAtOnce : slice.elapsed() >= kSliceMs) break;
    const ForecastDay& day = (*table)[next];
    const int row = ui::InsertItem_SuperListboxEx(list, -1, 1, 0, 30);
    ui::SetItemTitle_SuperListboxEx(list, row, 1, Q(day.WeatherText));
    ui::SetItemTitle_SuperListboxEx(list, row, 2, Q(day.DayLabel));
    ui::SetItemTitle_SuperListboxEx(list, row, 4, Q(ForecastWindText(day.WindForce, day.WindDirection)));
    const LowHigh t = ForecastLowHigh(day, kind);
    ui::SetItemTitle_SuperListboxEx(list, row, 3, Q(ForecastTemperatureText(t.Low, t.High)));
    if (const WeatherPicture p = ForecastWeatherPicture(day.WeatherText); p != kNoPicture) {
      ui::SetItemIco_SuperListboxEx(list, row, 0, ui::WeatherPictureBytes(p));
    }
  }
  filling_[list] = next < table->size();
  if (next < table->size()) {
    // The lambda holds its own copy of the shared pointer, so the table outlives a newer fill that
    // replaces the listed days.
    QTimer::singleShot(
        0, this, [this, table, list, kind, next, generation] { AddRows(table, list, kind, next, generation, false); });
  }
}

}  // namespace nubivex
