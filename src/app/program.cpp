#include "app/program.h"

#include <QApplication>
#include <QTimer>

#include <cmath>
#include <limits>

#include "app/city_search_page.h"
#include "app/forecast_pages.h"
#include "app/main_window.h"
#include "platform/platform.h"
#include "prefs/preferences.h"
#include "settings/settings.h"
#include "text/text.h"
#include "ui/artwork.h"
#include "ui/message_box.h"
#include "ui/widgets.h"
#include "weather/presentation.h"
#include "weather/service.h"

namespace nubivex {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Minutes to seconds in floating point, truncated; clamped so a huge value cannot overflow the counter.
std::int32_t IntervalSeconds(const std::string& minutesText) {
  const double seconds = std::trunc(static_cast<double>(TextToInt(minutesText)) * 60.0);
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(seconds > kMax ? kMax : seconds < kMin ? kMin : seconds);
}

}  // namespace

Program::Program(MainWindow& window, ProgramOptions options)
    : window_(window),
      options_(std::move(options)),
      settings_(options_.settingsPath.empty() ? ChooseSettingsPath(ExecutableDir()) : options_.settingsPath) {
  if (!options_.clock) options_.clock = [] { return QDateTime::currentDateTime(); };
  if (!options_.quit) options_.quit = [] { QApplication::exit(0); };
  shown_ = {kSunnyPicture, MainWindow::kNoValueCaption, MainWindow::kNoValueCaption, {}};

  timer_ = window_.Controls().RefreshTimer;
  connect(timer_, &QTimer::timeout, this, &Program::RefreshTimerTick);
  tray_ = std::make_unique<alarms::TrayIcon>(window_, [this] { ExitProgram(); });
  prefs_ = new prefs::Preferences(
      window_, window_.Settings(), window_.Controls().Close, window_.About().ReleaseLink, settings_,
      prefs::Actions{[this] { HideToTray(); }, [this] { ExitProgram(); }, [this] { tray_->Remove(); },
                     [this] { return TrayReachable(); }, [this] { UpdateTrayIcon(); }},
      this);
  alarms_ = std::make_unique<alarms::AlarmNotifier>(window_, [this] { return prefs_->PopupOptions(); });
  connect(window_.Main().Alarms, &ui::Label::clicked, this, [this] { alarms_->ShowAlarmDetails(weather_.Alarms); });
  // The pages read the source at each press: it is filled when the window has been created.
  forecasts_ = new ForecastPages(window_, source_, this);
  citySearch_ = new CitySearchPage(window_, source_, settings_, this);
}

Program::~Program() {
  alarms_.reset();
  tray_->Remove();
}

void Program::MainWindowCreated() {
  source_.Hosts = options_.hosts ? *options_.hosts : ReadServiceHosts(settings_.SettingsPath());
  source_.CityCode = settings_.ReadSetting(SettingKey::Code);
  if (!IsValidCityCode(source_.CityCode)) {
    // The fetchers ask nothing for such a code; say why, once the window is up, instead of a page that only
    // looks like a dead service.
    QTimer::singleShot(0, this, [this] {
      ui::MessageBox(QString::fromUtf8(kInvalidCityCodeText) + QStringLiteral("\r\n请在“自定义”页重新选择城市。"),
                     ui::MessageBoxStyle(ui::MessageBoxChoice::Ok, ui::MessageBoxIcon::Exclamation),
                     QStringLiteral("Nubivex"), &window_);
    });
  }
  window_.ShowPage(Page::Loading);
  alarms_->Bookkeeping().NotifiedAlarmCount = TextToInt(settings_.ReadSetting(SettingKey::AlaR));

  const prefs::StartupChoices choices = prefs_->Load();
  countdown_.RefreshIntervalSeconds = IntervalSeconds(choices.RefreshMinutes);
  if (choices.TrayIcon) tray_->ShowStartup();
  if (choices.ShowWindow) window_.show();

  userName_ = ReadUserName();
  window_.About().Version->SetCaption(Q("Nubivex v" + ReadFileVersion()));

  // The countdown ticks from the moment the window exists; the first refresh stops it until it is done.
  timer_->start(1000);
  StartRefresh(RefreshKind::Startup);
}

void Program::RefreshTimerTick() {
  Countdown& st = countdown_;
  st.RefreshElapsedSeconds += 1;
  if (st.RefreshElapsedSeconds >= st.RefreshIntervalSeconds) {
    st.RefreshElapsedSeconds = 0;
    StartRefresh(RefreshKind::Timer);
  }
  const std::int64_t left = std::int64_t{st.RefreshIntervalSeconds} - st.RefreshElapsedSeconds;
  window_.Controls().Status->SetCaption(Q(CountdownText(static_cast<int>(left))));
}

void Program::StartRefresh(RefreshKind kind) {
  if (refreshing_) return;  // a refresh never overlaps another
  refreshing_ = true;
  timer_->stop();
  window_.Controls().Status->SetCaption(QStringLiteral("正在刷新数据..."));
  receiver_.Run([hosts = source_.Hosts, city = source_.CityCode] { return FetchCurrentWeather(hosts, city); },
                [this, kind](const CurrentReport& report) { ShowRefresh(kind, report); });
}

void Program::ShowRefresh(RefreshKind kind, const CurrentReport& report) {
  weather_.Conditions = report.Conditions;
  weather_.Alarms = report.Alarms;
  const CurrentConditions& c = weather_.Conditions;
  const MainPage& page = window_.Main();

  page.Sunset->SetCaption(Q("今日落：" + report.Sun.Sunset));
  page.Sunrise->SetCaption(Q("明日出：" + report.Sun.Sunrise));

  if (const WeatherPicture p = CurrentWeatherPicture(c.WeatherText); p != kNoPicture) {
    page.Weather->SetPicture(ui::WeatherPictureBytes(p));
    shown_.Picture = p;
  }

  shown_.WeatherText = c.WeatherText;
  shown_.Temperature = c.TemperatureC + "℃";
  shown_.ObservationTime = c.ObservationTime;
  const std::pair<ui::Label*, std::string> labels[] = {
      {page.City, c.CityName},
      {page.CityCode, c.CityNumber},
      {page.WeatherText, shown_.WeatherText},
      {page.WeatherTextEn, c.WeatherTextEn},
      {page.TemperatureC, shown_.Temperature},
      {page.TemperatureF, c.TemperatureF + "℉"},
      {page.Humidity, c.Humidity},
      {page.Pressure, c.Pressure},
      {page.WindDirection, c.WindDirection},
      {page.Visibility, c.Visibility},
      {page.WindGrade, c.WindGrade},
      {page.WindSpeed, c.WindSpeed},
      {page.Updated, c.ObservationDate + " " + c.ObservationTime},
  };
  for (const auto& [label, text] : labels) label->SetCaption(Q(text));

  UpdateTrayIcon();

  page.Alarms->SetCaption(Q(AlarmSummary(weather_.Alarms)));
  if (weather_.Alarms.size() > 0 && prefs_->AutoAlarm()) AlarmPass();

  if (kind == RefreshKind::Startup) window_.ShowPage(Page::Main);

  const QDateTime now = options_.clock();
  window_.Controls().Greeting->SetCaption(Q(Greeting(userName_, now.time().hour())));

  timer_->start(1000);
  window_.Controls().Status->SetCaption(QStringLiteral("刷新数据完成"));
  refreshing_ = false;
  TrimWorkingSet();
  emit refreshFinished(static_cast<int>(kind));
}

void Program::UpdateTrayIcon() { tray_->Update(shown_, prefs_->Tray()); }

void Program::AlarmPass() { alarms_->AlarmPass(weather_.Alarms); }

bool Program::TrayReachable() {
  UpdateTrayIcon();
  return tray_->Reachable();
}

void Program::HideToTray() {
  if (!TrayReachable()) {
    window_.showMinimized();
    return;
  }
  window_.hide();
}

void Program::ExitProgram() {
  tray_->Remove();
  settings_.WriteSetting(SettingKey::AlaR, "0");
  options_.quit();
}

}  // namespace nubivex
