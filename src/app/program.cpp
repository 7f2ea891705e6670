#include "app/program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QShortcut>
#include <QTimer>

#include <cmath>
#include <limits>

#include "app/city_search_page.h"
#include "app/forecast_charts.h"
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
#include "weather/report_cache.h"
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

// Seconds on a clock that stands still while the computer sleeps.
std::int64_t SteadySeconds() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed() / 1000;
}

}  // namespace

Program::Program(MainWindow& window, ProgramOptions options)
    : window_(window),
      options_(std::move(options)),
      settings_(options_.settingsPath.empty() ? ChooseSettingsPath(ExecutableDir()) : options_.settingsPath) {
  if (!options_.clock) options_.clock = [] { return QDateTime::currentDateTime(); };
  if (!options_.quit) options_.quit = [] { QApplication::exit(0); };
  if (!options_.wallSeconds) options_.wallSeconds = [] { return QDateTime::currentSecsSinceEpoch(); };
  if (!options_.steadySeconds) options_.steadySeconds = [] { return SteadySeconds(); };
  shown_ = {kNoPicture, {}, {}, {}, {}, false};

  timer_ = window_.Controls().RefreshTimer;
  connect(timer_, &QTimer::timeout, this, &Program::RefreshTimerTick);
  tray_ = std::make_unique<alarms::TrayIcon>(window_, [this] { ExitProgram(); });
  prefs_ = new prefs::Preferences(
      window_, window_.Controls().Close, window_.About().ReleaseLink, settings_,
      prefs::Actions{[this] { HideToTray(); }, [this] { ExitProgram(); }, [this] { tray_->Remove(); },
                     [this] { return TrayReachable(); }, [this] { UpdateTrayIcon(); }, {}},
      this);
  // The settings page is built when first shown (MainWindow::Settings); the preferences take it over then.
  window_.WhenBuilt(Page::Settings, prefs_, [this] { prefs_->AttachPage(window_.Settings()); });
  alarms_ = std::make_unique<alarms::AlarmNotifier>(window_, [this] { return prefs_->PopupOptions(); });
  connect(window_.Main().Alarms, &ui::Label::clicked, this, [this] { alarms_->ShowAlarmDetails(weather_.Alarms); });
  // A refresh at once, for a person who does not want to wait for the countdown (or the quick retry).
  window_.Controls().Status->SetClickable(true);
  connect(window_.Controls().Status, &ui::Label::clicked, this, &Program::RefreshNow);
  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), &window_);
  connect(f5, &QShortcut::activated, this, &Program::RefreshNow);
  // The pages read the source at each press: it is filled when the window has been created.
  forecasts_ = new ForecastPages(window_, source_, this);
  charts_ = new ForecastCharts(window_, *forecasts_, [this] { return prefs_->ForecastChart(); }, this);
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
  // The last known weather of this city, shown at once with its age while the first refresh runs; without
  // one, dashes: the form's placeholders never reach the screen (this comes before the window is shown).
  cachePath_ = ReportCachePath();
  const LocalTime now = Now();
  if (std::optional<KnownWeather> cached = ReadReportCache(cachePath_, source_.CityCode, now.Seconds)) {
    known_ = std::move(*cached);
    weather_.Conditions = known_.Conditions;
    weather_.Alarms = known_.Alarms;
  }
  ApplyView(ViewOf(known_, nullptr, now));
  if (!known_.Empty()) window_.ShowPage(Page::Main);
  alarms_->Bookkeeping().NotifiedAlarmCount = TextToInt(settings_.ReadSetting(SettingKey::AlaR));

  const prefs::StartupChoices choices = prefs_->Load();
  countdown_.RefreshIntervalSeconds = IntervalSeconds(choices.RefreshMinutes);
  if (choices.TrayIcon && choices.ShowWindow) {
    // The window comes first on the screen; the icon, whose drawing would only delay it, just after. A refresh
    // done by then has put the weather's own icon up, which stays.
    connect(
        &window_, &MainWindow::firstPainted, this,
        [this] {
          if (!tray_->Exists() && !prefs_->Tray().NoIcon) tray_->ShowStartup();
        },
        Qt::SingleShotConnection);
  } else if (choices.TrayIcon) {
    tray_->ShowStartup();  // the only way back to a window that starts hidden
  }
  if (choices.ShowWindow) {
    window_.show();
  } else if (!tray_->Reachable()) {
    // Starting hidden with no icon to bring the window back would leave a running program nobody can reach:
    // start minimised instead, as hiding does. (A tray host that comes up later still gets the icon.)
    window_.showMinimized();
  }

  userName_ = ReadUserName();
  window_.About().Version->SetCaption(Q("Nubivex v" + ReadFileVersion()));


  // The countdown ticks from the moment the window exists; the first refresh stops it until it is done.
  timer_->start(1000);
  StartRefresh(RefreshKind::Startup);
}

int Program::NextRefreshDue() const { return NextRefreshSeconds(failuresInARow_, countdown_.RefreshIntervalSeconds); }

LocalTime Program::Now() const {
  const QDateTime now = options_.clock();
  return LocalTime{now.toSecsSinceEpoch(), now.offsetFromUtc()};
}

void Program::RefreshTimerTick() {
  // Woken from sleep (the wall clock ran ahead of the steady one): the weather shown is old, ask at once.
  const std::int64_t wall = options_.wallSeconds();
  const std::int64_t steady = options_.steadySeconds();
  const bool slept = lastTickWall_ != 0 && ClockJumpedAhead(wall - lastTickWall_, steady - lastTickSteady_);
  lastTickWall_ = wall;
  lastTickSteady_ = steady;

  Countdown& st = countdown_;
  st.RefreshElapsedSeconds += 1;
  // After a failure the next try comes sooner than the interval (NextRefreshSeconds).
  const int due = NextRefreshDue();
  if (slept || st.RefreshElapsedSeconds >= due) {
    st.RefreshElapsedSeconds = 0;
    StartRefresh(RefreshKind::Timer);
  }
  const int left = static_cast<int>(std::int64_t{due} - st.RefreshElapsedSeconds);
  const CurrentReport* last = lastReport_ ? &*lastReport_ : nullptr;
  SetStatus(CountdownStatusShortText(left, last), CountdownStatusText(left, last));
}

void Program::SetStatus(const std::string& caption, const std::string& full) {
  ui::Label* status = window_.Controls().Status;
  status->SetCaption(Q(caption));
  // The line is narrow: the cause stands in full in what a screen reader says and in the tooltip.
  if (full != caption) {
    status->setAccessibleName(Q(full));
    status->setToolTip(ui::PlainToolTip(Q(full)));
  } else {
    status->setToolTip(QString());
  }
}

void Program::RefreshNow() {
  if (refreshing_) return;
  countdown_.RefreshElapsedSeconds = 0;
  StartRefresh(RefreshKind::Timer);
}

void Program::StartRefresh(RefreshKind kind) {
  if (refreshing_) return;  // a refresh never overlaps another
  refreshing_ = true;
  timer_->stop();
  // Before anything is known the page says it is fetching, not refreshing what it does not have.
  window_.Controls().Status->SetCaption(known_.Empty() && !lastReport_ ? QString::fromUtf8(kFetchingText)
                                                                      : QStringLiteral("正在刷新数据..."));
  const auto fetch = [this, kind] {
    receiver_.Run([hosts = source_.Hosts, city = source_.CityCode] { return FetchCurrentWeather(hosts, city); },
                  [this, kind](const CurrentReport& report) { ShowRefresh(kind, report); });
  };
  // The first download waits for the window's first paint: its worker, the answer and what the answer changes
  // on the page would compete with that paint for the machine, and a few milliseconds later it is as quick.
  if (window_.isVisible() && !window_.isMinimized() && !window_.FirstPainted()) {
    connect(&window_, &MainWindow::firstPainted, this, fetch, Qt::SingleShotConnection);
  } else {
    fetch();
  }
}

void Program::ApplyView(const CurrentView& view) {
  const MainPage& page = window_.Main();
  ui::Label* const values[] = {page.City,          page.CityCode,  page.WeatherText, page.WeatherTextEn,
                               page.TemperatureC,  page.TemperatureF, page.Humidity,  page.Pressure,
                               page.WindDirection, page.Visibility, page.WindGrade,  page.WindSpeed,
                               page.Updated};
  for (std::size_t i = 0; i < std::size(values) && i < view.Values.size(); ++i) values[i]->SetCaption(Q(view.Values[i]));
  page.Sunset->SetCaption(Q(view.Sunset));
  page.Sunrise->SetCaption(Q(view.Sunrise));
  page.Alarms->SetCaption(Q(view.AlarmText));

  // The picture keeps the last good weather; with none known it shows no weather at all (never a made-up sun).
  const CurrentConditions& c = known_.Conditions;
  if (view.Conditions == PartState::kNone) {
    page.Weather->SetPicture({});
    page.Weather->setAccessibleName(QStringLiteral("天气图片：无"));
    shown_ = {kNoPicture, {}, {}, {}, {}, false};
  } else {
    if (view.Picture != kNoPicture) {
      page.Weather->SetPicture(ui::WeatherPictureBytes(view.Picture));
      shown_.Picture = view.Picture;
    }
    page.Weather->setAccessibleName(Q("天气图片：" + c.WeatherText));
    shown_.WeatherText = c.WeatherText;
    shown_.Temperature = c.TemperatureC + "℃";
    shown_.ObservationTime = c.ObservationTime;
  }
  shown_.StaleMark = view.StaleMark;
  shown_.ConditionsOld = view.Conditions == PartState::kOld;
}

void Program::ShowRefresh(RefreshKind kind, const CurrentReport& report) {
  const LocalTime now = Now();
  // A failed document never clears what was shown: its part keeps the last values it had, marked old.
  known_ = Updated(std::move(known_), source_.CityCode, report, now.Seconds);
  lastReport_ = report;
  failuresInARow_ = OutcomeOf(report) == RefreshOutcome::kComplete ? 0 : failuresInARow_ + 1;
  weather_.Conditions = known_.Conditions;
  weather_.Alarms = known_.Alarms;
  const CurrentView view = ViewOf(known_, &report, now);
  ApplyView(view);
  // Only what was fetched goes to disk; a folder that cannot be written just means nothing is cached.
  if (OutcomeOf(report) != RefreshOutcome::kFailed) WriteReportCache(cachePath_, known_);

  UpdateTrayIcon();

  // Only alarms this refresh fetched pop up; kept ones were shown when they came.
  if (view.NewAlarms && prefs_->AutoAlarm()) AlarmPass();

  if (kind == RefreshKind::Startup) window_.ShowPage(Page::Main);

  window_.Controls().Greeting->SetCaption(Q(Greeting(userName_, options_.clock().time().hour())));

  timer_->start(1000);
  lastTickWall_ = 0;  // the countdown resumes: the sleep check starts afresh
  SetStatus(RefreshResultShortText(report), RefreshResultText(report));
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
