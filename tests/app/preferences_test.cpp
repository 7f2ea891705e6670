// The settings page and the close button: each user change goes to the settings file at once.
#include <QDesktopServices>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QTest>

#include "app_fixture.h"
#include "prefs/preferences.h"
#include "settings/settings.h"

namespace nubivex::testing {
namespace {

class PreferencesTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Start(DeadService());
    ASSERT_TRUE(WaitForRefresh());
    OpenSettingsPage();
    boxes_.clear();
  }
  std::string Key(const char* key) const { return ReadIniValue(SettingsPath(), "set", key, "<absent>"); }
  void Click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
  }
};

TEST_F(PreferencesTest, SwitchesWriteTheirKeyWhenTheUserTogglesThem) {
  const std::pair<const char*, const char*> switches[] = {
      {"滑动按钮EX_自动隐藏", "AutoHide"},          {"滑动按钮EX_托盘图标显温度", "TrayTempe"},
      {"滑动按钮EX_有预警时自动通知", "AutoAla"},   {"滑动按钮EX_预警窗口永远置顶", "AlaWindowHin"},
      {"滑动按钮EX_预警窗口浅色模式", "LightAla"},  {"滑动按钮EX_预警窗口放提示音", "Alasd"},
      {"滑动按钮EX_不使用托盘图标", "Notray"},     {"滑动按钮EX_默认显示气温图表", "ForecastChart"},
  };
  for (const auto& [name, key] : switches) {
    auto* sw = Control<ui::SlideSwitch>(name);
    Click(sw);
    EXPECT_EQ(Key(key), "1") << name;
    Click(sw);
    EXPECT_EQ(Key(key), "0") << name;
    sw->SetChecked(true);
    EXPECT_EQ(Key(key), "0") << name << ": the program setting a switch writes nothing";
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(PreferencesTest, NoTrayIconSwitchRemovesTheIconAtOnce) {
  ASSERT_NE(program_->TrayIcon(), nullptr);
  Click(Control<ui::SlideSwitch>("滑动按钮EX_不使用托盘图标"));
  EXPECT_EQ(program_->TrayIcon(), nullptr);
  // Turning it off again shows nothing until the icon is next updated.
  Click(Control<ui::SlideSwitch>("滑动按钮EX_不使用托盘图标"));
  EXPECT_EQ(program_->TrayIcon(), nullptr);
  program_->UpdateTrayIcon();
  ASSERT_NE(program_->TrayIcon(), nullptr);
  // With no weather had from the (dead) service, the tooltip also says so.
  EXPECT_EQ(program_->TrayIcon()->toolTip(), QStringLiteral("Nubivex - 双击显隐，右击退出\n暂无数据 · 网络不可用"));
}

TEST_F(PreferencesTest, RadioButtonsWriteTheirDigit) {
  const std::pair<const char*, const char*> exits[] = {
      {"单选框EX_退出_隐藏托盘", "1"}, {"单选框EX_退出_直接退出", "2"}, {"单选框EX_退出_询问", "3"}};
  for (const auto& [name, value] : exits) {
    Click(Control<ui::RadioButton>(name));
    EXPECT_EQ(Key("Exit"), value) << name;
  }
  const std::pair<const char*, const char*> positions[] = {
      {"单选框EX_预警弹出窗口_居中", "0"}, {"单选框EX_预警弹出窗口_左上", "1"}, {"单选框EX_预警弹出窗口_左下", "2"},
      {"单选框EX_预警弹出窗口_右上", "3"}, {"单选框EX_预警弹出窗口_右下", "4"}};
  for (const auto& [name, value] : positions) {
    Click(Control<ui::RadioButton>(name));
    EXPECT_EQ(Key("AlaDin"), value) << name;
    EXPECT_TRUE(Checked(name));
  }
}

// The preferences hold what the page shows: a change the user makes there is what the program gets next, with
// no refresh or restart in between.
TEST_F(PreferencesTest, AChangeOnThePageIsSeenAtOnce) {
  prefs::Preferences& prefs = program_->Preferences();
  const alarms::PopupOptions earlier = prefs.PopupOptions();
  ASSERT_FALSE(earlier.AlwaysOnTop());

  Click(Control<ui::SlideSwitch>("滑动按钮EX_托盘图标显温度"));
  EXPECT_TRUE(prefs.Tray().ShowTemperature);
  Click(Control<ui::SlideSwitch>("滑动按钮EX_不使用托盘图标"));
  EXPECT_TRUE(prefs.Tray().NoIcon);
  Click(Control<ui::SlideSwitch>("滑动按钮EX_有预警时自动通知"));
  EXPECT_TRUE(prefs.AutoAlarm());
  Click(Control<ui::SlideSwitch>("滑动按钮EX_默认显示气温图表"));
  EXPECT_TRUE(prefs.ForecastChart());
  Click(Control<ui::SlideSwitch>("滑动按钮EX_预警窗口放提示音"));
  EXPECT_TRUE(prefs.PopupOptions().Sound);
  Click(Control<ui::RadioButton>("单选框EX_预警弹出窗口_左下"));
  EXPECT_EQ(prefs.PopupOptions().Place, alarms::PopupPlace::BottomLeft);
  Click(Control<ui::SlideSwitch>("滑动按钮EX_预警窗口永远置顶"));
  EXPECT_TRUE(earlier.AlwaysOnTop()) << "a pop-up already open asks again at its next tick";

  Click(Control<ui::RadioButton>("单选框EX_退出_隐藏托盘"));
  Click(Control<ui::Button>("按钮EX2"));
  EXPECT_TRUE(boxes_.empty()) << "hidden without the question";
  EXPECT_TRUE(!window_->isVisible() || window_->isMinimized());
  EXPECT_EQ(quits_, 0);

  // A pop-up may outlive the preferences (the program ends while it is open): it is then not kept on top.
  program_.reset();
  EXPECT_FALSE(earlier.AlwaysOnTop());
}

// Whole minutes from 1 to 1440, spaces dropped, are saved in digits and the message says they count from the
// next start; anything else is refused with a message that says what the box takes, and nothing is written.
TEST_F(PreferencesTest, IntervalSaveTakesWholeMinutesFrom1To1440) {
  struct Case {
    const char* typed;
    const char* saved;  // nullptr: refused
  };
  const Case cases[] = {
      {" 1 5 ", "15"}, {"　3", "3"},      {"1", "1"},       {"1440", "1440"}, {"0015", "15"}, {"１２０", "120"},
      {"", nullptr},   {"   ", nullptr}, {"abc", nullptr}, {"0", nullptr},   {"00", nullptr}, {"1441", nullptr},
      {"99999", nullptr}, {"-5", nullptr}, {"+5", nullptr}, {"2.5", nullptr}, {"12abc", nullptr},
      {"5分钟", nullptr}, {"99999999999999999999999", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    WriteIniValue(SettingsPath(), "set", "ReTime", "before");
    boxes_.clear();
    Control<ui::EditBox>("编辑框EX3")->SetText(QString::fromUtf8(c.typed));
    Click(Control<ui::Button>("按钮EX9"));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].title, QStringLiteral("Nubivex"));
    if (c.saved == nullptr) {
      EXPECT_EQ(Key("ReTime"), "before");
      EXPECT_EQ(boxes_[0].text, QStringLiteral("刷新间隔须为 1 到 1440 之间的整数（分钟），未保存"));
      EXPECT_EQ(boxes_[0].style, 48) << "a warning, not a report of success";
      EXPECT_EQ(Control<ui::EditBox>("编辑框EX3")->Text(), QString::fromUtf8(c.typed)) << "left for the user to mend";
    } else {
      EXPECT_EQ(Key("ReTime"), c.saved);
      EXPECT_EQ(boxes_[0].text, QStringLiteral("保存完成，重启软件以生效"));
      EXPECT_EQ(Control<ui::EditBox>("编辑框EX3")->Text(), QString::fromUtf8(c.saved)) << "the box shows what was saved";
    }
  }
  EXPECT_EQ(program_->RefreshCountdown().RefreshIntervalSeconds, 300) << "the running cycle keeps its interval";
}

// Enter in the interval box presses 保存, with the same rules as a click.
TEST_F(PreferencesTest, EnterInTheIntervalBoxSaves) {
  auto* box = Control<ui::EditBox>("编辑框EX3");
  const std::pair<const char*, const char*> cases[] = {{"20", "20"}, {"0", "20"}};  // typed, ReTime after
  for (const auto& [typed, after] : cases) {
    SCOPED_TRACE(typed);
    boxes_.clear();
    box->SetText(QString::fromUtf8(typed));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(Key("ReTime"), after);
    ASSERT_EQ(boxes_.size(), 1u) << "the saved message or the refusal";
  }
  boxes_.clear();
  QTest::keyClick(box, Qt::Key_5);
  EXPECT_TRUE(boxes_.empty()) << "other keys only edit";
}

TEST_F(PreferencesTest, CloseButtonAsksHidesOrQuits) {
  program_->Tray().SetHostAvailable(true);  // a desktop with a notification area
  auto* close = Control<ui::Button>("按钮EX2");
  // Ask, answered Cancel: nothing changes.
  answer_ = 1;
  Click(close);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].style, 3);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("是否退出 Nubivex ?\r\n是：退出 、否：隐藏到系统托盘图标 、取消：取消"));
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(quits_, 0);
  // Ask, answered No: hidden to the tray, the icon stays.
  answer_ = 6;
  Click(close);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_NE(program_->TrayIcon(), nullptr);
  window_->show();

  // Hide to tray: no question.
  boxes_.clear();
  Click(Control<ui::RadioButton>("单选框EX_退出_隐藏托盘"));
  Click(close);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_FALSE(window_->isVisible());

  // Ask, answered Yes, and quit at once: both go through the exit routine.
  window_->show();
  Click(Control<ui::RadioButton>("单选框EX_退出_询问"));
  answer_ = 5;
  Click(close);
  EXPECT_EQ(quits_, 1);
  Click(Control<ui::RadioButton>("单选框EX_退出_直接退出"));
  boxes_.clear();
  Click(close);
  EXPECT_EQ(quits_, 2);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(Key("AlaR"), "0");

  // A value none of the options stands for, read again from the file: none is selected and the close button
  // does nothing.
  window_->show();
  WriteIniValue(SettingsPath(), "set", "Exit", "7");
  program_->Preferences().Load();
  for (const char* r : {"单选框EX_退出_询问", "单选框EX_退出_隐藏托盘", "单选框EX_退出_直接退出"}) {
    EXPECT_FALSE(Checked(r)) << r;
  }
  Click(close);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(quits_, 2);
}

// Where no tray icon can be shown, hiding would leave a running program with no window and no icon: the close
// question offers to minimise instead, and both its No and the "隐藏到托盘" choice minimise the window.
TEST_F(PreferencesTest, WithoutATrayIconHidingMinimisesTheWindow) {
  struct Case {
    const char* name;
    bool noTrayIcon;        // 滑动按钮EX_不使用托盘图标
    bool notificationArea;  // the desktop has one
    bool hides;             // else minimises
  };
  const Case cases[] = {
      {"an icon in a notification area", false, true, true},
      {"不使用托盘图标", true, true, false},
      {"no notification area", false, false, false},
      {"both", true, false, false},
  };
  auto* close = Control<ui::Button>("按钮EX2");
  auto* noIcon = Control<ui::SlideSwitch>("滑动按钮EX_不使用托盘图标");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program_->Tray().SetHostAvailable(c.notificationArea);
    if (noIcon->Checked() != c.noTrayIcon) Click(noIcon);
    for (const char* exit : {"单选框EX_退出_询问", "单选框EX_退出_隐藏托盘"}) {
      SCOPED_TRACE(exit);
      window_->showNormal();
      ASSERT_TRUE(window_->isVisible());
      Click(Control<ui::RadioButton>(exit));
      boxes_.clear();
      answer_ = 6;  // No
      Click(close);
      if (std::string(exit) == "单选框EX_退出_询问") {
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, c.hides ? QStringLiteral("是否退出 Nubivex ?\r\n是：退出 、否：隐藏到系统托盘图标 、取消：取消")
                                          : QStringLiteral("是否退出 Nubivex ?\r\n是：退出 、否：最小化窗口 、取消：取消"));
      } else {
        EXPECT_TRUE(boxes_.empty());
      }
      EXPECT_EQ(window_->isVisible(), !c.hides);
      EXPECT_EQ(window_->isMinimized(), !c.hides);
      EXPECT_EQ(program_->TrayIcon() != nullptr, !c.noTrayIcon);
      EXPECT_EQ(quits_, 0);
    }
  }
}

TEST_F(PreferencesTest, QuittingRemovesTheTrayIconAndResetsTheAlarmCount) {
  WriteIniValue(SettingsPath(), "set", "AlaR", "7");
  Click(Control<ui::RadioButton>("单选框EX_退出_直接退出"));
  program_->ExitProgram();
  EXPECT_EQ(quits_, 1);
  EXPECT_EQ(Key("AlaR"), "0");
  EXPECT_EQ(program_->TrayIcon(), nullptr);
}

TEST_F(PreferencesTest, AutostartSwitchCreatesAndRemovesTheEntry) {
  const QString entry = dir_.filePath("xdg/autostart/Nubivex.desktop");
  auto* sw = Control<ui::SlideSwitch>("滑动按钮EX_开机自动运行");
  Click(sw);
  ASSERT_TRUE(QFile::exists(entry));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("设置成功"));
  EXPECT_EQ(boxes_[0].title, QStringLiteral("信息：")) << "no title of its own";
  QFile f(entry);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray content = f.readAll();
  EXPECT_TRUE(content.contains("\nIcon=io.github.tolmar.Nubivex\n"));
  EXPECT_TRUE(content.contains("\nComment=Live weather, forecasts and weather alarms for one place\n"));
  f.close();

  boxes_.clear();
  Click(sw);
  EXPECT_FALSE(QFile::exists(entry));
  EXPECT_TRUE(boxes_.empty()) << "a successful removal shows nothing";

  // The entry cannot be written (its folder is a file): the switch goes back off with a message.
  QDir(dir_.filePath("xdg")).removeRecursively();
  QDir().mkpath(dir_.filePath("xdg"));
  QFile blocker(dir_.filePath("xdg/autostart"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Click(sw);
  EXPECT_FALSE(sw->Checked());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("设置失败"));
}

// Stands in for the desktop's browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void Open(const QUrl& url) { opened.append(url); }
};

TEST_F(PreferencesTest, UpdateLinkOpensTheReleasePageInTheBrowser) {
  UrlCatcher browser;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "Open");
  Control<ui::PageControl>("选择夹EX1")->SetCurrentPage(6);
  Click(Control<ui::Label>("标签EX17"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  ASSERT_EQ(browser.opened.size(), 1);
  EXPECT_EQ(browser.opened[0].host(), QStringLiteral("github.com"));
  EXPECT_TRUE(boxes_.empty());
}

// A machine with nothing to open a web address: the click says so and shows the address.
TEST_F(PreferencesTest, UpdateLinkWithoutABrowserSaysSoAndShowsTheAddress) {
  QList<QString> asked;
  prefs::Actions actions;
  actions.OpenAddress = [&asked](const QString& address) {
    asked.append(address);
    return false;
  };
  auto* link = Control<ui::Label>("标签EX17");
  prefs::Preferences noBrowser(*window_, Control<ui::Button>("按钮EX2"), link, SettingsFile(SettingsPath()), actions);
  UrlCatcher browser;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "Open");  // the program's own handler
  Control<ui::PageControl>("选择夹EX1")->SetCurrentPage(6);
  Click(link);
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], QStringLiteral("https://github.com/tolmar/Nubivex/releases"));
  ASSERT_EQ(boxes_.size(), 1u) << "only the one that could not open the address says so";
  EXPECT_TRUE(boxes_[0].text.startsWith(QStringLiteral("没有找到可以打开网页的程序")));
  EXPECT_TRUE(boxes_[0].text.endsWith(QStringLiteral("\r\nhttps://github.com/tolmar/Nubivex/releases")));
  EXPECT_EQ(boxes_[0].title, QStringLiteral("Nubivex"));
  EXPECT_EQ(browser.opened.size(), 1) << "the program's own link still opened in the browser";
}

}  // namespace
}  // namespace nubivex::testing

#include "preferences_test.moc"
