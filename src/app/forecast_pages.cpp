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

constexpr int kLoadingPage = 0;
constexpr int kMainPage = 1;
constexpr int kSevenDayPage = 2;
constexpr int kFifteenDayPage = 3;

}  // namespace

template <typename T>
T* ForecastPages::Control(const char* name) const {
  return ui::FormControl<T>(window_, name);
}

ForecastPages::ForecastPages(MainWindow& window, std::function<ServiceHosts()> hosts, QObject* parent)
    : QObject(parent), window_(window), hosts_(std::move(hosts)) {
  connect(Control<ui::Button>("超级按钮EX1"), &ui::Button::clicked, this, &ForecastPages::StartSevenDayForecast);
  connect(Control<ui::Button>("超级按钮EX3"), &ui::Button::clicked, this, &ForecastPages::StartFifteenDayForecast);
}

void ForecastPages::StartSevenDayForecast() {
  if (sevenDayRunning_) return;
  sevenDayRunning_ = true;
  Control<ui::PageControl>("选择夹EX1")->SetCurrentPage(kLoadingPage);
  // Every press downloads again: nothing of an earlier fetch is reused.
  receiver_.Run([hosts = hosts_(), city = State().CityCode] { return FetchSevenDayForecast(hosts, city); },
                [this](const ForecastTable& table) { ShowSevenDayForecast(table); });
}

void ForecastPages::StartFifteenDayForecast() {
  if (fifteenDayRunning_) return;
  fifteenDayRunning_ = true;
  Control<ui::PageControl>("选择夹EX1")->SetCurrentPage(kLoadingPage);
  receiver_.Run([hosts = hosts_(), city = State().CityCode] { return FetchFifteenDayForecast(hosts, city); },
                [this](const ForecastTable& table) { ShowFifteenDayForecast(table); });
}

void ForecastPages::ShowSevenDayForecast(const ForecastTable& table) {
  State().SevenDayTable = table;
  // The button counts as busy until its result is on screen, failure message included.
  FillForecastList(State().SevenDayTable, Control<ui::SuperList>("超级列表框EX_七日"), kSevenDayPage);
  sevenDayRunning_ = false;
}

void ForecastPages::ShowFifteenDayForecast(const ForecastTable& table) {
  State().FifteenDayTable = table;
  FillForecastList(State().FifteenDayTable, Control<ui::SuperList>("超级列表框EX_十五日"), kFifteenDayPage);
  fifteenDayRunning_ = false;
}

void ForecastPages::FillForecastList(const ForecastTable& table, ui::SuperList* list, int successPage) {
  auto* pages = Control<ui::PageControl>("选择夹EX1");
  const std::size_t n = table.DayLabel.size();
  if (n < kMinimumDays) {
    ui::MessageBox(QStringLiteral("获取数据失败"), 16, {}, &window_);
    pages->SetCurrentPage(kMainPage);
    emit forecastShown(successPage, false);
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
  pages->SetCurrentPage(successPage);
  emit forecastShown(successPage, true);
}

}  // namespace nubivex
