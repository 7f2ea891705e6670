// The window's start-up state read from the settings file.
#include <QSystemTrayIcon>

#include "app/forecast_pages.h"
#include "prefs/preferences.h"
#include "app_fixture.h"
#include "weather/presentation.h"
#include "settings/settings.h"

namespace nubivex::testing {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// Every exit radio button, so a test can check that exactly one or none of them is on; an unknown
// Exit value leaves all three off.
const char* const kExitRadios[] = {"单选框EX_退出_询问", "单选框EX_退出_隐藏托盘", "单选框EX_退出_直接退出"};
// Every popup position radio button, so a test can check that exactly one or none of them is on;
// an unknown AlaDin value leaves all five off.
const char* const kPositionRadios[] = {"单选框EX_预警弹出窗口_居中", "单选框EX_预警弹出窗口_左上",
                                       "单选框EX_预警弹出窗口_左下", "单选框EX_预警弹出窗口_右上",
                                       "单选框EX_预警弹出窗口_右下"};

// With no settings file the program picks its defaults, then writes only two keys to the file:
// Exit=3, which selects asking, and AlaDin=4, which selects bottom right.
TEST_F(AppTest, NoSettingsFileGivesDefaultsAndWritesOnlyExitAndPosition) {
  Start(DeadService());
  EXPECT_EQ(program_->Source().CityCode, "101010100");
  EXPECT_EQ(program_->Settings().SettingsPath(), SettingsPath());
  EXPECT_EQ(program_->Settings().SettingsSection(), "set");
  EXPECT_EQ(program_->RefreshCountdown().RefreshIntervalSeconds, 300);
  EXPECT_EQ(program_->RefreshCountdown().RefreshElapsedSeconds, 0);
  EXPECT_EQ(program_->Alarms().Bookkeeping().NotifiedAlarmCount, 0);
  EXPECT_TRUE(program_->Alarms().Bookkeeping().NotifiedAlarmDetails.empty());
  EXPECT_TRUE(program_->Weather().Conditions.AllEmpty());
  EXPECT_EQ(program_->Weather().Alarms, InitialAlarmTable()) << "before the first refresh: one empty alarm";
  EXPECT_EQ(program_->Forecasts().SevenDayTable(), InitialForecastTable());
  EXPECT_EQ(program_->Forecasts().FifteenDayTable(), InitialForecastTable());
  EXPECT_EQ(Control<ui::PageControl>("选择夹EX1")->CurrentPage(), 0);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(program_->TrayIcon(), nullptr) << "the window is painted first, the tray icon just after it";
  OpenSettingsPage();
  // The box counts minutes, so 5 here matches the 300-second interval above.
  EXPECT_EQ(Control<ui::EditBox>("编辑框EX3")->Text(), QStringLiteral("5"));
  EXPECT_TRUE(Checked("单选框EX_退出_询问"));
  EXPECT_TRUE(Checked("单选框EX_预警弹出窗口_右下"));
  for (const char* s : {"滑动按钮EX_开机自动运行", "滑动按钮EX_自动隐藏", "滑动按钮EX_不使用托盘图标",
                        "滑动按钮EX_托盘图标显温度", "滑动按钮EX_有预警时自动通知", "滑动按钮EX_预警窗口永远置顶",
                        "滑动按钮EX_预警窗口浅色模式", "滑动按钮EX_预警窗口放提示音", "滑动按钮EX_默认显示气温图表"}) {
    EXPECT_FALSE(Checked(s)) << s;
  }
  // Only these two keys are written. The switches stay absent from the file even though each one
  // reads as off.
  EXPECT_EQ(SectionLines("set"), (Lines{{"Exit", "3"}, {"AlaDin", "4"}}));
  EXPECT_EQ(Caption("标签EX4"), QStringLiteral("Nubivex v1.1.0.0"));
  EXPECT_TRUE(boxes_.empty()) << "start-up shows no message";
  // The tray icon appears only after the first paint, so this wait must come before the non-null
  // check below.
  ASSERT_TRUE(WaitForFirstPaint());
  EXPECT_NE(program_->TrayIcon(), nullptr);
}

// The start-up icon follows the first paint; a refresh that ended before it (a dead service answers at once)
// has put up the icon of what it found, and that one stays.
TEST_F(AppTest, TheStartUpTrayIconNeverReplacesARefreshsIcon) {
  // A dead service ends the refresh almost at once, so the refresh's icon already exists when the
  // start-up icon would be made.
  Start(DeadService());
  ASSERT_TRUE(WaitForRefresh());
  ASSERT_TRUE(WaitForFirstPaint());
  ASSERT_NE(program_->TrayIcon(), nullptr);
  // The second line of the tooltip is what the refresh found. A start-up icon made after it would
  // have replaced that line.
  EXPECT_EQ(program_->TrayIcon()->toolTip(), QStringLiteral("Nubivex - 双击显隐，右击退出\n暂无数据 · 网络不可用"));
}

// Exit=2 selects quitting at once and AlaDin=1 selects top left. The file must still read exactly
// as written.
TEST_F(AppTest, ChoicesFromTheFileAreSelectedWithoutBeingWrittenBack) {
  WriteSettings("[set]\nExit=2\nAlaDin=1\n");
  Start(DeadService());
  OpenSettingsPage();
  EXPECT_TRUE(Checked("单选框EX_退出_直接退出"));
  EXPECT_FALSE(Checked("单选框EX_退出_询问"));
  EXPECT_FALSE(Checked("单选框EX_退出_隐藏托盘"));
  EXPECT_TRUE(Checked("单选框EX_预警弹出窗口_左上"));
  EXPECT_FALSE(Checked("单选框EX_预警弹出窗口_右下"));
  EXPECT_EQ(SectionLines("set"), (Lines{{"Exit", "2"}, {"AlaDin", "1"}}));
}

// Values 7 and 9 match no radio button. They are neither replaced by defaults in the file nor
// mapped to a nearby choice.
TEST_F(AppTest, UnknownChoicesSelectNothingAndWriteNothing) {
  WriteSettings("[set]\nExit=7\nAlaDin=9\n");
  Start(DeadService());
  OpenSettingsPage();
  for (const char* r : kExitRadios) EXPECT_FALSE(Checked(r)) << r;
  for (const char* r : kPositionRadios) EXPECT_FALSE(Checked(r)) << r;
  EXPECT_EQ(SectionLines("set"), (Lines{{"Exit", "7"}, {"AlaDin", "9"}}));
}

// Nothing at start asks for the settings page: it is built when the user first opens it.
TEST_F(AppTest, TheSettingsPageIsNotBuiltByTheStartNorByARefresh) {
  // Every switch key is on in the file, yet neither the start nor two refreshes need the page.
  WriteSettings("[set]\nNotray=1\nTrayTempe=1\nAutoAla=1\nAlaWindowHin=1\nAlasd=1\nForecastChart=1\nExit=1\n");
  Start(DeadService());
  ASSERT_TRUE(WaitForRefresh());
  program_->RefreshNow();
  ASSERT_TRUE(WaitForRefresh());
  EXPECT_FALSE(window_->Built(Page::Settings));
  // An unbuilt page is an empty tab in the page control, with no child widgets at all.
  EXPECT_TRUE(window_->Pages()->Page(static_cast<int>(Page::Settings))->findChildren<QWidget*>().isEmpty());
  // Clicking 按钮EX3 builds the settings page on demand and turns to it.
  Control<ui::Button>("按钮EX3")->click();
  EXPECT_TRUE(window_->Built(Page::Settings));
  EXPECT_EQ(window_->Pages()->CurrentPage(), static_cast<int>(Page::Settings));
  EXPECT_TRUE(Control<ui::SlideSwitch>("滑动按钮EX_不使用托盘图标")->isVisible());
}

// The preferences answer from the file's values before the page exists; built later, the page shows them.
TEST_F(AppTest, PreferencesHoldBeforeTheSettingsPageIsBuiltAndThePageShowsThem) {
  struct Case {
    const char* ini;
    bool noTrayIcon, trayTemperature, autoAlarm, forecastChart, sound, onTop;
    alarms::PopupPlace place;
    const char* checkedPlace;  // nullptr: none
    const char* checkedExit;   // nullptr: none
    int quitsOnClose;          // the close button with Exit=2 quits without asking, an unknown Exit does nothing
    const char* interval;
  };
  // The first case turns every switch on and picks valid choices. The second gives unknown Exit
  // and AlaDin values and no ReTime key, so the popup falls back to Centre, no radio is checked
  // and the box shows 5.
  const Case cases[] = {
      {"[set]\nExit=2\nNotray=1\nAutoAla=1\nAlaDin=1\nAlasd=1\nAlaWindowHin=1\nForecastChart=1\nReTime=12\n", true,
       false, true, true, true, true, alarms::PopupPlace::TopLeft, "单选框EX_预警弹出窗口_左上", "单选框EX_退出_直接退出", 1,
       "12"},
      {"[set]\nExit=7\nTrayTempe=1\nAlaDin=9\n", false, true, false, false, false, false, alarms::PopupPlace::Centre,
       nullptr, nullptr, 0, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    // Each case starts a fresh program and window, and clears the message and quit records, so the
    // counts below belong to this case only.
    program_.reset();
    window_.reset();
    boxes_.clear();
    quits_ = 0;
    WriteSettings(c.ini);
    Start(DeadService());
    prefs::Preferences& prefs = program_->Preferences();
    EXPECT_EQ(prefs.Tray().NoIcon, c.noTrayIcon);
    EXPECT_EQ(prefs.Tray().ShowTemperature, c.trayTemperature);
    EXPECT_EQ(prefs.AutoAlarm(), c.autoAlarm);
    EXPECT_EQ(prefs.ForecastChart(), c.forecastChart);
    const alarms::PopupOptions popup = prefs.PopupOptions();
    EXPECT_EQ(popup.Place, c.place);
    EXPECT_EQ(popup.Sound, c.sound);
    // AlwaysOnTop is callable and read when it is used, so it must be set before it is called.
    ASSERT_TRUE(popup.AlwaysOnTop);
    EXPECT_EQ(popup.AlwaysOnTop(), c.onTop);
    // 按钮EX2 is the close button. With Exit=2 it quits once without asking; with Exit=7 it neither
    // quits nor asks.
    Control<ui::Button>("按钮EX2")->click();
    EXPECT_EQ(quits_, c.quitsOnClose);
    EXPECT_TRUE(boxes_.empty()) << "no question asked";
    EXPECT_FALSE(window_->Built(Page::Settings)) << "answered without the page";

    // The file text is captured before the page exists, so the comparison below proves that
    // building the page writes nothing.
    const std::string before = SettingsText();
    OpenSettingsPage();
    EXPECT_EQ(Checked("滑动按钮EX_不使用托盘图标"), c.noTrayIcon);
    EXPECT_EQ(Checked("滑动按钮EX_托盘图标显温度"), c.trayTemperature);
    EXPECT_EQ(Checked("滑动按钮EX_有预警时自动通知"), c.autoAlarm);
    EXPECT_EQ(Checked("滑动按钮EX_默认显示气温图表"), c.forecastChart);
    EXPECT_EQ(Checked("滑动按钮EX_预警窗口放提示音"), c.sound);
    EXPECT_EQ(Checked("滑动按钮EX_预警窗口永远置顶"), c.onTop);
    EXPECT_FALSE(Checked("滑动按钮EX_自动隐藏"));
    EXPECT_FALSE(Checked("滑动按钮EX_开机自动运行"));
    const auto is = [](const char* name, const char* chosen) { return chosen != nullptr && std::string(name) == chosen; };
    for (const char* r : kPositionRadios) EXPECT_EQ(Checked(r), is(r, c.checkedPlace)) << r;
    for (const char* r : kExitRadios) EXPECT_EQ(Checked(r), is(r, c.checkedExit)) << r;
    EXPECT_EQ(Control<ui::EditBox>("编辑框EX3")->Text(), QString::fromUtf8(c.interval));
    EXPECT_EQ(SettingsText(), before) << "building the page writes nothing";
    EXPECT_TRUE(boxes_.empty());
  }
}

struct IntervalCase {
  const char* stored;      // nullptr: no ReTime key
  const char* boxText;     // what the interval box shows afterwards
  const char* fileValue;   // ReTime in the file afterwards
  // The refresh interval the countdown ends up holding, in seconds.
  int seconds;
};

class IntervalTest : public AppTest, public ::testing::WithParamInterface<IntervalCase> {};

// ReTime counts minutes, and the countdown holds 60 times its leading number. "12abc" gives 720
// and full-width "１０" gives 600, while the text itself stays in both the box and the file. A value
// that yields no positive number is replaced by 5 in both.
TEST_P(IntervalTest, InvalidIntervalsAreRepairedValidOnesKept) {
  const IntervalCase& c = GetParam();
  WriteSettings(std::string("[set]\nReTime=") + c.stored + "\n");
  Start(DeadService());
  OpenSettingsPage();
  EXPECT_EQ(Control<ui::EditBox>("编辑框EX3")->Text(), QString::fromUtf8(c.boxText));
  EXPECT_EQ(ReadIniValue(SettingsPath(), "set", "ReTime"), c.fileValue);
  EXPECT_EQ(program_->RefreshCountdown().RefreshIntervalSeconds, c.seconds);
}

// 99999999 minutes is 5,999,999,940 seconds, beyond the range of int, so the countdown stops at
// 2147483647.
INSTANTIATE_TEST_SUITE_P(ReTime, IntervalTest,
                         ::testing::Values(IntervalCase{"0", "5", "5", 300}, IntervalCase{"", "5", "5", 300},
                                           IntervalCase{"-3", "5", "5", 300}, IntervalCase{"x", "5", "5", 300},
                                           IntervalCase{"12abc", "12abc", "12abc", 720},
                                           IntervalCase{"１０", "１０", "１０", 600},
                                           // Far beyond what fits in seconds: clamped, never wrapped negative.
                                           IntervalCase{"99999999", "99999999", "99999999", 2147483647}));

// "启动时自动隐藏" hides the window only where the tray icon can bring it back; otherwise the program starts
// minimised, so it is never left running with nothing to reach it by.
struct StartHiddenCase {
  const char* ini;
  // Whether the fixture offers a tray for the icon to live in.
  bool trayHost;
  bool visible;    // mapped at all (a minimised window is)
  bool minimised;
  // Whether a tray icon exists once the start has settled.
  bool icon;
};

class StartHiddenTest : public AppTest, public ::testing::WithParamInterface<StartHiddenCase> {};

// The wait for the first paint runs only for a mapped window, because that is when the icon
// follows the paint. A hidden window gets its icon without waiting.
TEST_P(StartHiddenTest, WindowStateAtStart) {
  const StartHiddenCase& c = GetParam();
  WriteSettings(c.ini);
  trayHost_ = c.trayHost;
  Start(DeadService());
  EXPECT_EQ(window_->isVisible(), c.visible);
  EXPECT_EQ(window_->isMinimized(), c.minimised);
  if (window_->isVisible()) {
    ASSERT_TRUE(WaitForFirstPaint());
  }
  EXPECT_EQ(program_->TrayIcon() != nullptr, c.icon);
}

// Rows in order: AutoHide with a tray hides the window. AutoHide without a tray starts minimised
// but still makes an icon. Notray=1 never makes an icon and turns AutoHide into minimising. Notray
// alone shows a normal window. No keys at all show the window and the icon.
INSTANTIATE_TEST_SUITE_P(
    AutoHide, StartHiddenTest,
    ::testing::Values(StartHiddenCase{"[set]\nAutoHide=1\n", true, false, false, true},
                      StartHiddenCase{"[set]\nAutoHide=1\n", false, true, true, true},
                      StartHiddenCase{"[set]\nAutoHide=1\nNotray=1\n", true, true, true, false},
                      StartHiddenCase{"[set]\nAutoHide=1\nNotray=1\n", false, true, true, false},
                      StartHiddenCase{"[set]\nNotray=1\n", false, true, false, false},
                      StartHiddenCase{"[set]\n", true, true, false, true}));

// Both switches keep their stored values, even though the window starts minimised rather than
// hidden.
TEST_F(AppTest, HiddenWithoutTrayIconKeepsBothSwitches) {
  WriteSettings("[set]\nAutoHide=1\nNotray=1\n");
  Start(DeadService());
  OpenSettingsPage();
  EXPECT_TRUE(Checked("滑动按钮EX_自动隐藏"));
  EXPECT_TRUE(Checked("滑动按钮EX_不使用托盘图标"));
}

// Only the exact value "1" turns a switch on. "true", "yes", "on", "01" and "chart" all read as
// off.
TEST_F(AppTest, OnlyExactlyOneSwitchesOn) {
  WriteSettings(
      "[set]\nNotray=true\nAutoHide=yes\nTrayTempe=1\nAutoAla=on\nAlaWindowHin=1\nLightAla=01\nAlasd=1\n"
      "ForecastChart=chart\n");
  Start(DeadService());
  OpenSettingsPage();
  EXPECT_FALSE(Checked("滑动按钮EX_不使用托盘图标"));
  // Notray reads as off, so an icon must appear after the first paint.
  ASSERT_TRUE(WaitForFirstPaint());
  EXPECT_NE(program_->TrayIcon(), nullptr);
  EXPECT_FALSE(Checked("滑动按钮EX_自动隐藏"));
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(Checked("滑动按钮EX_托盘图标显温度"));
  EXPECT_TRUE(Checked("滑动按钮EX_预警窗口永远置顶"));
  EXPECT_FALSE(Checked("滑动按钮EX_预警窗口浅色模式"));
  EXPECT_TRUE(Checked("滑动按钮EX_预警窗口放提示音"));
  EXPECT_FALSE(Checked("滑动按钮EX_默认显示气温图表"));
}

// The space inside the code is kept, and AlaR sets the count of alarms already notified.
TEST_F(AppTest, CityCodeAndAlarmCountComeFromTheFile) {
  WriteSettings("[set]\nCode=101 280101\nAlaR=3\n");
  Start(DeadService());
  EXPECT_EQ(program_->Source().CityCode, "101 280101") << "the code is used exactly as stored";
  EXPECT_EQ(program_->Alarms().Bookkeeping().NotifiedAlarmCount, 3);
  // Such a code never reaches an address; the user is told why instead of seeing only a failed refresh.
  ASSERT_TRUE(WaitForRefresh());
  // The first message box must open with the invalid-city-code text rather than a generic failure.
  ASSERT_FALSE(boxes_.empty());
  EXPECT_TRUE(boxes_[0].text.startsWith(QString::fromUtf8(kInvalidCityCodeText))) << boxes_[0].text.toStdString();
}

// A Nubivex.desktop entry under xdg/autostart in the test directory is enough to turn the switch
// on, even though its Exec points at another program.
TEST_F(AppTest, AutostartEntryTurnsItsSwitchOn) {
  QDir().mkpath(dir_.filePath("xdg/autostart"));
  QFile entry(dir_.filePath("xdg/autostart/Nubivex.desktop"));
  ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
  entry.write("[Desktop Entry]\nType=Application\nExec=/elsewhere/other\n");
  entry.close();
  Start(DeadService());
  OpenSettingsPage();
  EXPECT_TRUE(Checked("滑动按钮EX_开机自动运行"));
}

}  // namespace
}  // namespace nubivex::testing
