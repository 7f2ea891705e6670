// The notification-area icon against a real main window: which icon, which tooltip, and what its clicks do.
#include <QSignalSpy>
#include <QTest>

#include "alarms/tray.h"
#include "alarms/tray_temperature_icon.h"
#include "app_fixture.h"
#include "fake_service/fake_service.h"
#include "text/text.h"
#include "ui/artwork.h"
#include "ui/skin_window.h"
#include "ui/widgets.h"

namespace nubivex::testing {
namespace {

using alarms::TrayIcon;

QString Q(const char* s) { return QString::fromUtf8(s); }

// The icon's activated() signal as the tray sends it, and the queued handling it starts.
void Activate(QSystemTrayIcon* icon, QSystemTrayIcon::ActivationReason reason) {
  emit icon->activated(reason);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// The weather as the program hands it to the tray.
alarms::TrayWeather Weather(WeatherPicture picture, std::string text, std::string temperature, std::string time,
                            std::string staleMark = {}, bool conditionsOld = false) {
  alarms::TrayWeather w;
  w.Picture = picture;
  w.WeatherText = std::move(text);
  w.Temperature = std::move(temperature);
  w.ObservationTime = std::move(time);
  w.StaleMark = std::move(staleMark);
  w.ConditionsOld = conditionsOld;
  return w;
}

// Icons made apart are different objects: compare what they draw, at the sizes every notification area uses.
bool SameIcon(const QIcon& a, const QIcon& b) {
  for (int size : {16, 22, 24, 32}) {
    if (a.pixmap(size).toImage() != b.pixmap(size).toImage()) return false;
  }
  return !a.isNull();
}

class TrayTest : public AppTest {
 protected:
  void TearDown() override {
    tray_.reset();
    AppTest::TearDown();
  }
  void OpenWindow() {
    window_ = std::make_unique<MainWindow>();
    tray_ = std::make_unique<TrayIcon>(*window_, [this] { ++exits_; });
  }
  void Update() { tray_->Update(weather_, preferences_); }
  QString Tooltip() const { return tray_->Icon() ? tray_->Icon()->toolTip() : QString(); }

  std::unique_ptr<TrayIcon> tray_;
  // What the program would hand the tray: the main page's weather and the two tray switches.
  alarms::TrayWeather weather_ = Weather(kSunnyPicture, "Null", "Null", "");
  alarms::TrayPreferences preferences_;
  int exits_ = 0;
};

TEST_F(TrayTest, StartUpAndPlainIconsAreTheProgramIcon) {
  OpenWindow();
  EXPECT_FALSE(tray_->Exists());
  tray_->ShowStartup();
  ASSERT_TRUE(tray_->Exists());
  EXPECT_EQ(Tooltip(), Q("Nubivex - 双击显示隐藏主界面"));
  EXPECT_TRUE(SameIcon(tray_->Icon()->icon(), ui::ProgramIcon()));
  EXPECT_TRUE(tray_->Icon()->isVisible());

  // Without the temperature switch the picture does not matter, not even none at all.
  weather_.Picture = kNoPicture;
  Update();
  ASSERT_TRUE(tray_->Exists());
  EXPECT_EQ(Tooltip(), Q("Nubivex - 双击显隐，右击退出"));
  EXPECT_EQ(tray_->ChosenPicture(), 0);
  EXPECT_TRUE(SameIcon(tray_->Icon()->icon(), ui::ProgramIcon()));
}

TEST_F(TrayTest, TheTemperatureIconIsTheOneOfTheShownPicture) {
  OpenWindow();
  preferences_.ShowTemperature = true;
  for (int k = 1; k <= ui::kWeatherPictureCount; ++k) {
    weather_.Picture = static_cast<WeatherPicture>(k);
    Update();
    ASSERT_TRUE(tray_->Exists()) << k;
    EXPECT_EQ(tray_->ChosenPicture(), k);
    EXPECT_TRUE(SameIcon(tray_->Icon()->icon(), ui::TrayIcon(k))) << k;
    EXPECT_FALSE(SameIcon(tray_->Icon()->icon(), ui::ProgramIcon())) << k;
  }

  // No picture (no weather known yet): no weather icon is made up; the program icon stays, so a hidden window
  // can still be reached, and the tooltip says there is no data yet.
  weather_.Picture = kNoPicture;
  weather_.StaleMark = "暂无数据 · 网络不可用";
  Update();
  ASSERT_TRUE(tray_->Exists());
  EXPECT_EQ(tray_->ChosenPicture(), 0);
  EXPECT_TRUE(SameIcon(tray_->Icon()->icon(), ui::ProgramIcon()));
  EXPECT_EQ(Tooltip(), Q("Nubivex - 双击显隐，右击退出\n暂无数据 · 网络不可用"));
  weather_.StaleMark.clear();

  // Old weather keeps its picture, greyed, and the tooltip says since when and why after the whole tooltip.
  weather_ = Weather(kRainPicture, "雷阵雨转中到大雨", "3.2℃", "14:35", "数据更新于 14:35 · 网络不可用", true);
  Update();
  EXPECT_EQ(tray_->ChosenPicture(), 4);
  EXPECT_TRUE(SameIcon(tray_->Icon()->icon(), alarms::TrayTemperatureIcon(4, Q("3°"), true)));
  EXPECT_EQ(Tooltip(),
            Q("雷阵雨转中到大雨 - 3.2℃ (14:35)\r\nNubivex - 双击显示，右击退出\n数据更新于 14:35 · 网络不可用"));
  weather_.StaleMark.clear();

  // The plain icon comes back when the switch goes off.
  preferences_.ShowTemperature = false;
  Update();
  ASSERT_TRUE(tray_->Exists());
  EXPECT_EQ(Tooltip(), Q("Nubivex - 双击显隐，右击退出"));
}

TEST_F(TrayTest, TheIconDrawsTheTemperatureOnlyWhenItIsOneWholeNumber) {
  OpenWindow();
  preferences_.ShowTemperature = true;
  struct Case {
    const char* temperature;
    const char* digits;  // "": the picture alone
  } const cases[] = {
      {"-3℃", "-3°"}, {"21.6℃", "22°"}, {"0℃", "0°"}, {"-12.5℃", "-13°"},
      // What the page shows when the service sent none, a sentinel or words: no number is made up.
      {"℃", ""}, {"—", ""}, {"9999℃", ""}, {"Null", ""}, {"<b>5</b>℃", ""},
  };
  for (const Case& c : cases) {
    weather_ = Weather(kSnowPicture, "小雪", c.temperature, "08:00");
    Update();
    ASSERT_TRUE(tray_->Exists());
    EXPECT_EQ(tray_->ChosenPicture(), kSnowPicture) << c.temperature;
    EXPECT_EQ(tray_->ShownDigits(), Q(c.digits)) << c.temperature;
    EXPECT_TRUE(SameIcon(tray_->Icon()->icon(), alarms::TrayTemperatureIcon(kSnowPicture, Q(c.digits), false)))
        << c.temperature;
    // The tooltip rule is the same whatever the icon draws.
    EXPECT_EQ(Tooltip(), ui::PlainToolTip(Q(alarms::TemperatureTooltip("小雪", c.temperature, "08:00").c_str())))
        << c.temperature;
  }

  // Old conditions grey the icon; old alarms or sun times alone (a stale mark, the temperature fresh) do not.
  weather_ = Weather(kSnowPicture, "小雪", "-3℃", "08:00", "数据更新于 08:00 · 网络不可用", false);
  Update();
  EXPECT_TRUE(SameIcon(tray_->Icon()->icon(), alarms::TrayTemperatureIcon(kSnowPicture, Q("-3°"), false)));
  weather_.ConditionsOld = true;
  Update();
  EXPECT_TRUE(SameIcon(tray_->Icon()->icon(), alarms::TrayTemperatureIcon(kSnowPicture, Q("-3°"), true)));
  EXPECT_EQ(tray_->ShownDigits(), Q("-3°"));
  EXPECT_EQ(Tooltip(), Q("小雪 - -3℃ (08:00)\r\nNubivex - 双击显示，右击退出\n数据更新于 08:00 · 网络不可用"));

  // With the switch off the program icon shows no digits, fresh or old.
  preferences_.ShowTemperature = false;
  Update();
  EXPECT_EQ(tray_->ShownDigits(), QString());
  EXPECT_TRUE(SameIcon(tray_->Icon()->icon(), ui::ProgramIcon()));
}

TEST_F(TrayTest, TheTemperatureTooltipIsShownWhole) {
  struct Case {
    const char* weather;
    const char* temperature;
    const char* time;
    const char* tooltip;
  } const cases[] = {
      {"晴", "3.2℃", "14:35", "晴 - 3.2℃ (14:35)\r\nNubivex - 双击显示，右击退出"},
      // The form's texts before the first refresh, with no observation time yet.
      {"Null", "Null", "", "Null - Null ()\r\nNubivex - 双击显示，右击退出"},
      // Longer than 62 bytes, as ordinary Chinese texts are: nothing is cut.
      {"雷阵雨", "25℃", "14:30", "雷阵雨 - 25℃ (14:30)\r\nNubivex - 双击显示，右击退出"},
      {"雷阵雨转中到大雨", "3.2℃", "14:35", "雷阵雨转中到大雨 - 3.2℃ (14:35)\r\nNubivex - 双击显示，右击退出"},
      {"雷阵雨转中到大雨伴有冰雹和强对流天气过程", "-12.5℃", "08:00",
       "雷阵雨转中到大雨伴有冰雹和强对流天气过程 - -12.5℃ (08:00)\r\nNubivex - 双击显示，右击退出"},
  };
  OpenWindow();
  preferences_.ShowTemperature = true;
  for (const Case& c : cases) {
    EXPECT_EQ(alarms::TemperatureTooltip(c.weather, c.temperature, c.time), c.tooltip) << c.weather;
    // The same through the tray icon.
    weather_ = Weather(kRainPicture, c.weather, c.temperature, c.time);
    Update();
    ASSERT_TRUE(tray_->Exists());
    EXPECT_EQ(tray_->ChosenPicture(), 4);
    EXPECT_EQ(Tooltip(), Q(c.tooltip)) << c.weather;
  }
}

TEST_F(TrayTest, DownloadedTextInTheTooltipIsNeverMarkup) {
  OpenWindow();
  preferences_.ShowTemperature = true;
  weather_ = Weather(kRainPicture, "<b>雷阵雨</b><img src=x>", "25℃", "14:30");
  Update();
  ASSERT_TRUE(tray_->Exists());
  const QString tip = Tooltip();
  // Shown as the characters it is made of: escaped, so a tray that renders markup shows "<b>" literally.
  EXPECT_FALSE(tip.contains(Q("<b>"))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(Q("&lt;b&gt;雷阵雨&lt;/b&gt;"))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(Q("Nubivex - 双击显示，右击退出"))) << "the end of a long tooltip is kept";
}

// Before any weather is known the tray makes none up: no sunny icon, no "Null - Null ()" (this test replaced the
// one that expected exactly that from the form's placeholder texts).
TEST_F(TrayTest, BeforeTheFirstRefreshNoWeatherIsMadeUp) {
  // The program as created, before its start-up routine and its first refresh.
  window_ = std::make_unique<MainWindow>();
  ProgramOptions options;
  options.settingsPath = SettingsPath();
  options.hosts = DeadService();
  program_ = std::make_unique<Program>(*window_, options);
  window_->ShowPage(Page::Settings);
  Control<ui::SlideSwitch>("滑动按钮EX_托盘图标显温度")->click();
  program_->UpdateTrayIcon();
  ASSERT_NE(program_->TrayIcon(), nullptr);
  EXPECT_EQ(program_->Tray().ChosenPicture(), 0) << "the program icon, not a made-up weather";
  const QString tooltip = program_->TrayIcon()->toolTip();
  EXPECT_FALSE(tooltip.contains(Q("Null")));
  EXPECT_FALSE(tooltip.contains(Q(" ()")));
  EXPECT_TRUE(tooltip.startsWith(Q("Nubivex - ")));
}

TEST_F(TrayTest, AfterARefreshTheIconIsTheMainPagesPictureAndTheTooltipItsTexts) {
  FakeService service{NUBIVEX_FIXTURES "/service"};
  ASSERT_TRUE(service.Start(0));
  WriteSettings("[set]\nCode=101280101\nTrayTempe=1\n");
  Start({service.Address(), service.Address(), service.Address()});
  ASSERT_TRUE(WaitForRefresh());
  ASSERT_NE(program_->TrayIcon(), nullptr);
  const QByteArray shown = Control<ui::PictureBox>("图片框_天气状态标识")->Picture();
  EXPECT_EQ(shown, ui::RainPicture());
  EXPECT_EQ(program_->Tray().ChosenPicture(), ui::WeatherPictureIndex(shown));
  // The picture with the temperature of the main page's label ("17℃") drawn on it.
  EXPECT_EQ(Caption("标签EX_天气温度"), Q("17℃"));
  EXPECT_EQ(program_->Tray().ShownDigits(), Q("17°"));
  EXPECT_TRUE(SameIcon(program_->TrayIcon()->icon(),
                       alarms::TrayTemperatureIcon(ui::WeatherPictureIndex(shown), Q("17°"), false)));
  const std::string weather = Caption("标签EX_天气状态").toStdString();
  const std::string temperature = Caption("标签EX_天气温度").toStdString();
  EXPECT_EQ(program_->TrayIcon()->toolTip().toStdString(),
            alarms::TemperatureTooltip(weather, temperature, program_->Weather().Conditions.ObservationTime));
  EXPECT_FALSE(program_->Weather().Conditions.ObservationTime.empty());
  program_.reset();
  service.Stop();
}

TEST_F(TrayTest, ARefreshRedrawsTheDigitsAndOnlyOldConditionsGreyThem) {
  FakeService service{NUBIVEX_FIXTURES "/service"};
  ASSERT_TRUE(service.Start(0));
  WriteSettings("[set]\nCode=101010100\nTrayTempe=1\n");
  Start({service.Address(), service.Address(), service.Address()});
  ASSERT_TRUE(WaitForRefresh());
  ASSERT_NE(program_->TrayIcon(), nullptr);
  const int picture = program_->Tray().ChosenPicture();
  ASSERT_GE(picture, 1);
  EXPECT_EQ(Caption("标签EX_天气温度"), Q("3.2℃"));
  EXPECT_EQ(program_->Tray().ShownDigits(), Q("3°"));
  EXPECT_TRUE(SameIcon(program_->TrayIcon()->icon(), alarms::TrayTemperatureIcon(picture, Q("3°"), false)));

  // Only the alarms fail: the tooltip says so, the temperature is fresh and its icon stays.
  service.Misbehave("/dingzhi/*", "status:404");
  program_->RefreshNow();
  ASSERT_TRUE(WaitForRefresh());
  EXPECT_TRUE(program_->TrayIcon()->toolTip().contains(Q("数据更新于"))) << program_->TrayIcon()->toolTip().toStdString();
  EXPECT_TRUE(SameIcon(program_->TrayIcon()->icon(), alarms::TrayTemperatureIcon(picture, Q("3°"), false)));

  // The service goes: the same digits, greyed, at once.
  service.Stop();
  program_->RefreshNow();
  ASSERT_TRUE(WaitForRefresh());
  EXPECT_EQ(program_->Tray().ShownDigits(), Q("3°"));
  EXPECT_TRUE(SameIcon(program_->TrayIcon()->icon(), alarms::TrayTemperatureIcon(picture, Q("3°"), true)));

  // A refresh that brings a new temperature draws it fresh at once.
  CurrentReport report;
  report.Conditions = program_->Weather().Conditions;
  report.Conditions.TemperatureC = "-7.5";
  report.ConditionsResult = DocumentResult::Ok();
  program_->ShowRefresh(RefreshKind::Timer, report);
  EXPECT_EQ(program_->Tray().ShownDigits(), Q("-8°"));
  EXPECT_TRUE(SameIcon(program_->TrayIcon()->icon(), alarms::TrayTemperatureIcon(picture, Q("-8°"), false)));
  program_.reset();
}

TEST_F(TrayTest, TheTemperatureSwitchChangesTheIconAtOnce) {
  FakeService service{NUBIVEX_FIXTURES "/service"};
  ASSERT_TRUE(service.Start(0));
  WriteSettings("[set]\nCode=101280101\n");
  Start({service.Address(), service.Address(), service.Address()});
  ASSERT_TRUE(WaitForRefresh());
  OpenSettingsPage();
  auto* temperature = Control<ui::SlideSwitch>("滑动按钮EX_托盘图标显温度");
  const int rain = ui::WeatherPictureIndex(ui::RainPicture());
  const auto click = [](QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
  };
  for (int round = 0; round < 2; ++round) {
    click(temperature);  // on: no refresh in between
    ASSERT_NE(program_->TrayIcon(), nullptr);
    EXPECT_EQ(program_->Tray().ChosenPicture(), rain);
    EXPECT_EQ(program_->Tray().ShownDigits(), Q("17°"));
    EXPECT_TRUE(program_->TrayIcon()->toolTip().startsWith(Caption("标签EX_天气状态") + Q(" - ")))
        << program_->TrayIcon()->toolTip().toStdString();
    click(temperature);  // off
    ASSERT_NE(program_->TrayIcon(), nullptr);
    EXPECT_EQ(program_->Tray().ChosenPicture(), 0);
    EXPECT_EQ(program_->Tray().ShownDigits(), QString());
    EXPECT_TRUE(SameIcon(program_->TrayIcon()->icon(), ui::ProgramIcon()));
    EXPECT_TRUE(program_->TrayIcon()->toolTip().startsWith(Q("Nubivex - 双击显隐，右击退出")));
  }
  // With 不使用托盘图标 on, the switch brings no icon back.
  click(Control<ui::SlideSwitch>("滑动按钮EX_不使用托盘图标"));
  click(temperature);
  EXPECT_EQ(program_->TrayIcon(), nullptr);
  program_.reset();
  service.Stop();
}

TEST_F(TrayTest, NoTrayIconRemovesItWhateverElseIsOn) {
  OpenWindow();
  tray_->ShowStartup();
  ASSERT_TRUE(tray_->Exists());
  for (bool temperature : {false, true}) {
    tray_->ShowStartup();
    preferences_ = {true, temperature};
    Update();
    EXPECT_FALSE(tray_->Exists()) << temperature;
    EXPECT_EQ(tray_->Icon(), nullptr);
    preferences_.NoIcon = false;
  }
  tray_->Remove();  // removing twice is harmless
  EXPECT_FALSE(tray_->Exists());
}

TEST_F(TrayTest, ADoubleClickShowsAndHidesTheWindowAndKeepsTheIcon) {
  OpenWindow();
  tray_->ShowStartup();
  window_->show();
  auto* skin = window_->findChild<ui::SkinComponent*>(Q("窗口EX1"));
  ASSERT_NE(skin, nullptr);

  Activate(tray_->Icon(), QSystemTrayIcon::DoubleClick);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(skin->SkinShown());
  EXPECT_TRUE(tray_->Exists());
  Activate(tray_->Icon(), QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(skin->SkinShown());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(TrayTest, ASingleClickTogglesOnlyWhereTheHostSendsNoDoubleClicks) {
  OpenWindow();
  tray_->ShowStartup();
  window_->show();

  tray_->SetStatusNotifierHost(false);  // an XEmbed tray: a double click begins with a single one
  Activate(tray_->Icon(), QSystemTrayIcon::Trigger);
  EXPECT_TRUE(window_->isVisible());
  Activate(tray_->Icon(), QSystemTrayIcon::MiddleClick);
  EXPECT_TRUE(window_->isVisible());

  tray_->SetStatusNotifierHost(true);
  Activate(tray_->Icon(), QSystemTrayIcon::Trigger);
  EXPECT_FALSE(window_->isVisible());
  Activate(tray_->Icon(), QSystemTrayIcon::Trigger);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(TrayTest, ARightClickAsksAndOnlyYesQuits) {
  OpenWindow();
  tray_->ShowStartup();
  struct Case {
    int answer;
    int exits;
  } const cases[] = {{6, 0}, {5, 1}};
  for (const Case& c : cases) {
    boxes_.clear();
    exits_ = 0;
    answer_ = c.answer;
    tray_->ShowStartup();
    Activate(tray_->Icon(), QSystemTrayIcon::Context);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Q("是否退出 Nubivex ?"));
    EXPECT_EQ(boxes_[0].style, 36);
    EXPECT_EQ(boxes_[0].title, Q("Nubivex"));
    EXPECT_EQ(exits_, c.exits) << c.answer;
  }
}

TEST_F(TrayTest, ClicksAreAnsweredFromTheEventLoopNotInsideTheIconsOwnEvent) {
  // On an XEmbed tray the activation comes from inside the icon widget's mouse handler; quitting removes
  // that widget, so nothing may be answered before the handler has returned.
  OpenWindow();
  tray_->ShowStartup();
  window_->show();
  answer_ = 5;
  emit tray_->Icon()->activated(QSystemTrayIcon::Context);
  EXPECT_TRUE(boxes_.empty());
  emit tray_->Icon()->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(window_->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(exits_, 1);
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(TrayTest, QuittingFromTheIconMayRemoveTheIconInsideItsOwnEvent) {
  OpenWindow();
  tray_ = std::make_unique<TrayIcon>(*window_, [this] {
    ++exits_;
    tray_->Remove();
  });
  tray_->ShowStartup();
  QPointer<QSystemTrayIcon> icon = tray_->Icon();
  answer_ = 5;
  Activate(icon, QSystemTrayIcon::Context);
  EXPECT_EQ(exits_, 1);
  EXPECT_FALSE(tray_->Exists());
  ASSERT_TRUE(QTest::qWaitFor([&] { return icon.isNull(); }, 10000));
}

}  // namespace
}  // namespace nubivex::testing
