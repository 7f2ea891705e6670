#include "app/forecast_pages.h"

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
}

void ForecastPages::StartSevenDayForecast() {
  if (sevenDayRunning_) return;
  sevenDayRunning_ = true;
  window_.ShowPage(Page::Loading);
  // Every press downloads again: nothing of an earlier fetch is reused.
  receiver_.Run([hosts = source_.Hosts, city = source_.CityCode] { return FetchSevenDayForecast(hosts, city); },
                [this](const ForecastTable& table) { ShowSevenDayForecast(table); });
}

void ForecastPages::StartFifteenDayForecast() {
  if (fifteenDayRunning_) return;
  fifteenDayRunning_ = true;
  window_.ShowPage(Page::Loading);
  receiver_.Run([hosts = source_.Hosts, city = source_.CityCode] { return FetchFifteenDayForecast(hosts, city); },
                [this](const ForecastTable& table) { ShowFifteenDayForecast(table); });
}

void ForecastPages::ShowSevenDayForecast(const ForecastTable& table) {
  sevenDayTable_ = table;
  // The button counts as busy until its result is on screen, failure message included.
  FillForecastList(sevenDayTable_, window_.SevenDay().List, Page::SevenDay);
  sevenDayRunning_ = false;
}

void ForecastPages::ShowFifteenDayForecast(const ForecastTable& table) {
  fifteenDayTable_ = table;
  FillForecastList(fifteenDayTable_, window_.FifteenDay().List, Page::FifteenDay);
  fifteenDayRunning_ = false;
}

void ForecastPages::FillForecastList(const ForecastTable& table, ui::SuperList* list, Page successPage) {
  const std::size_t n = table.DayLabel.size();
  if (n < kMinimumDays) {
    ui::MessageBox(QStringLiteral("获取数据失败"), {ui::MessageBoxChoice::Ok, ui::MessageBoxIcon::Error}, {}, &window_);
    window_.ShowPage(Page::Main);
    emit forecastShown(static_cast<int>(successPage), false);
    return;
  }
  ui::DeleteItem_SuperListboxEx(list, -1);
  for (std::size_t i = 0; i < n; ++i) {
    // The columns grow together; read defensively all the same, a short column gives empty cells.
    auto at = [i](const std::vector<std::string>& column) { return i < column.size() ? column[i] : std::string(); };
    const int row = ui::InsertItem_SuperListboxEx(list, -1, 1, 0, 30);
    ui::SetItemTitle_SuperListboxEx(list, row, 1, Q(at(table.WeatherText)));
    ui::SetItemTitle_SuperListboxEx(list, row, 2, Q(at(table.DayLabel)));
    ui::SetItemTitle_SuperListboxEx(list, row, 4, Q(ForecastWindText(at(table.WindForce), at(table.WindDirection))));
    ui::SetItemTitle_SuperListboxEx(list, row, 3,
                                    Q(ForecastTemperatureText(at(table.Temperature1), at(table.Temperature2))));
    if (const WeatherPicture p = ForecastWeatherPicture(at(table.WeatherText)); p != kNoPicture) {
      ui::SetItemIco_SuperListboxEx(list, row, 0, ui::WeatherPictureBytes(p));
    }
  }
  window_.ShowPage(successPage);
  emit forecastShown(static_cast<int>(successPage), true);
}

}  // namespace nubivex
