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
#include "ui/widgets.h"
#include "weather/presentation.h"
#include "weather/weather_state.h"

namespace nubivex {
namespace {

using prefs::kExitOptions;
using prefs::kPopupPositions;
using prefs::kSwitchKeys;
using prefs::SwitchKey;
using prefs::RadioValue;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Minutes to seconds in floating point, truncated; clamped so a huge value cannot overflow the counter.
std::int32_t IntervalSeconds(const std::string& minutesText) {
  const double seconds = std::trunc(static_cast<double>(TextToInt(minutesText)) * 60.0);
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(seconds > kMax ? kMax : seconds < kMin ? kMin : seconds);
}

}  // namespace

template <typename T>
T* Program::Control(const char* name) const {
  return ui::FormControl<T>(window_, name);
}

Program::Program(MainWindow& window, ProgramOptions options) : window_(window), options_(std::move(options)) {
  if (!options_.clock) options_.clock = [] { return QDateTime::currentDateTime(); };
  if (!options_.quit) options_.quit = [] { QApplication::exit(0); };
  timer_ = Control<QTimer>("时钟_刷新数据");
  connect(timer_, &QTimer::timeout, this, &Program::RefreshTimerTick);
  tray_ = std::make_unique<alarms::TrayIcon>(window_, [this] { ExitProgram(); });
  // Also answers clicks on the alarm label 标签EX_气象预警.
  alarms_ = std::make_unique<alarms::AlarmNotifier>(window_);
  new prefs::Preferences(window_,
                         prefs::Actions{[this] { HideToTray(); }, [this] { ExitProgram(); },
                                        [this] { tray_->Remove(); }},
                         this);
  // The forecast pages and the city code page ask for the hosts at each press: they are read at start-up.
  new ForecastPages(window_, [this] { return hosts_; }, this);
  new CitySearchPage(window_, [this] { return hosts_; }, this);
}

Program::~Program() {
  alarms_.reset();
  tray_->Remove();
}

void Program::MainWindowCreated() {
  WeatherState& st = State();
  st.SettingsPath = options_.settingsPath.empty() ? ChooseSettingsPath(ExecutableDir()) : options_.settingsPath;
  st.SettingsSection = "set";
  hosts_ = options_.hosts ? *options_.hosts : ReadServiceHosts(st.SettingsPath);
  st.CityCode = ReadSetting("Code", "101010100");
  Control<ui::PageControl>("选择夹EX1")->SetCurrentPage(0);
  st.NotifiedAlarmCount = TextToInt(ReadSetting("AlaR", "0"));
  st.RefreshIntervalSeconds = IntervalSeconds(ReadSetting("ReTime", "5"));

  auto* interval = Control<ui::EditBox>("编辑框EX3");
  interval->SetText(Q(ReadSetting("ReTime", "5")));
  const std::string shown = S(interval->Text());
  if (shown == "0" || TextToInt(shown) < 1) {
    WriteSetting("ReTime", "5");
    interval->SetText(Q(ReadSetting("ReTime", "5")));
    st.RefreshIntervalSeconds = IntervalSeconds(ReadSetting("ReTime", "5"));
  }

  if (SettingIsOn("Notray")) {
    Control<ui::SlideSwitch>("滑动按钮EX_不使用托盘图标")->SetChecked(true);
  } else {
    tray_->ShowStartup();
  }

  if (AutostartEntryExists()) Control<ui::SlideSwitch>("滑动按钮EX_开机自动运行")->SetChecked(true);

  if (SettingIsOn("AutoHide")) {
    Control<ui::SlideSwitch>("滑动按钮EX_自动隐藏")->SetChecked(true);
  } else {
    window_.show();
  }

  for (const char* key : {"TrayTempe", "AutoAla", "AlaWindowHin", "LightAla"}) {
    if (!SettingIsOn(key)) continue;
    for (const SwitchKey& s : kSwitchKeys) {
      if (std::string_view(s.key) == key) Control<ui::SlideSwitch>(s.control)->SetChecked(true);
    }
  }

  // Close behaviour: an absent key means "ask"; a value that is none of the three selects nothing.
  for (const RadioValue& r : kExitOptions) Control<ui::RadioButton>(r.control)->SetChecked(false);
  const std::string exitValue = ReadSetting("Exit");
  if (exitValue == "1") Control<ui::RadioButton>("单选框EX_退出_隐藏托盘")->SetChecked(true);
  if (exitValue == "2") Control<ui::RadioButton>("单选框EX_退出_直接退出")->SetChecked(true);
  if (ReadSetting("Exit", "3") == "3") Control<ui::RadioButton>("单选框EX_退出_询问")->SetChecked(true);
  if (Control<ui::RadioButton>("单选框EX_退出_询问")->Checked()) WriteSetting("Exit", "3");

  for (const RadioValue& r : kPopupPositions) Control<ui::RadioButton>(r.control)->SetChecked(false);
  const std::string position = ReadSetting("AlaDin");
  for (int i = 0; i < 4; ++i) {
    if (position == kPopupPositions[i].value) Control<ui::RadioButton>(kPopupPositions[i].control)->SetChecked(true);
  }
  if (ReadSetting("AlaDin", "4") == "4") Control<ui::RadioButton>("单选框EX_预警弹出窗口_右下")->SetChecked(true);
  if (Control<ui::RadioButton>("单选框EX_预警弹出窗口_右下")->Checked()) WriteSetting("AlaDin", "4");

  if (SettingIsOn("Alasd")) Control<ui::SlideSwitch>("滑动按钮EX_预警窗口放提示音")->SetChecked(true);

  st.UserName = ReadUserName();
  Control<ui::Label>("标签EX4")->SetCaption(Q("Nubivex v" + ReadFileVersion()));

  // The countdown ticks from the moment the window exists; the first refresh stops it until it is done.
  timer_->start(1000);
  StartRefresh(0);
}

void Program::RefreshTimerTick() {
  WeatherState& st = State();
  st.RefreshElapsedSeconds += 1;
  if (st.RefreshElapsedSeconds >= st.RefreshIntervalSeconds) {
    st.RefreshElapsedSeconds = 0;
    StartRefresh(1);
  }
  const std::int64_t left = std::int64_t{st.RefreshIntervalSeconds} - st.RefreshElapsedSeconds;
  Control<ui::Label>("标签EX_提示标签")->SetCaption(Q(CountdownText(static_cast<int>(left))));
}

void Program::StartRefresh(int isTimerRefresh) {
  if (refreshing_) return;  // a refresh never overlaps another
  refreshing_ = true;
  timer_->stop();
  Control<ui::Label>("标签EX_提示标签")->SetCaption(QStringLiteral("正在刷新数据..."));
  const ServiceHosts hosts = hosts_;
  const std::string city = State().CityCode;
  receiver_.Run([hosts, city] { return FetchCurrentWeather(hosts, city); },
                 [this, isTimerRefresh](const CurrentReport& report) { ShowRefresh(isTimerRefresh, report); });
}

void Program::ShowRefresh(int isTimerRefresh, const CurrentReport& report) {
  WeatherState& st = State();
  st.Conditions = report.conditions;
  st.Alarms = report.alarms;
  const CurrentConditions& c = st.Conditions;

  Control<ui::Label>("标签EX_今日日落")->SetCaption(Q("今日落：" + report.sun.sunset));
  Control<ui::Label>("标签EX_明日日出")->SetCaption(Q("明日出：" + report.sun.sunrise));

  if (const WeatherPicture p = CurrentWeatherPicture(c.WeatherText); p != kNoPicture) {
    Control<ui::PictureBox>("图片框_天气状态标识")->SetPicture(ui::WeatherPictureBytes(p));
  }

  const std::pair<const char*, std::string> labels[] = {
      {"标签EX_城市名称", c.CityName},
      {"标签EX_城市代码", c.CityNumber},
      {"标签EX_天气状态", c.WeatherText},
      {"标签EX_天气状态_eng", c.WeatherTextEn},
      {"标签EX_天气温度", c.TemperatureC + "℃"},
      {"标签EX_天气温度_f", c.TemperatureF + "℉"},
      {"标签EX_天气湿度", c.Humidity},
      {"标签EX_天气气压", c.Pressure},
      {"标签EX_天气风向", c.WindDirection},
      {"标签EX_能见度", c.Visibility},
      {"标签EX_风级", c.WindGrade},
      {"标签EX_风速", c.WindSpeed},
      {"标签EX_更新时间", c.ObservationDate + " " + c.ObservationTime},
  };
  for (const auto& [name, text] : labels) Control<ui::Label>(name)->SetCaption(Q(text));

  UpdateTrayIcon();

  Control<ui::Label>("标签EX_气象预警")->SetCaption(Q(AlarmSummary(st.Alarms)));
  if (st.Alarms.size() > 0 && Control<ui::SlideSwitch>("滑动按钮EX_有预警时自动通知")->Checked()) AlarmPass();

  if (isTimerRefresh == 0) Control<ui::PageControl>("选择夹EX1")->SetCurrentPage(1);

  const QDateTime now = options_.clock();
  Control<ui::Label>("标签EX_tips")->SetCaption(Q(Greeting(st.UserName, now.time().hour())));

  timer_->start(1000);
  Control<ui::Label>("标签EX_提示标签")->SetCaption(QStringLiteral("刷新数据完成"));
  refreshing_ = false;
  TrimWorkingSet();
  emit refreshFinished(isTimerRefresh);
}

void Program::UpdateTrayIcon() { tray_->Update(); }

void Program::AlarmPass() { alarms_->AlarmPass(); }

void Program::HideToTray() {
  UpdateTrayIcon();
  window_.hide();
}

void Program::ExitProgram() {
  tray_->Remove();
  WriteSetting("AlaR", "0");
  options_.quit();
}

}  // namespace nubivex
