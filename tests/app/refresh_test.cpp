// The refresh cycle against the fake weather service: what the main page shows, the countdown and the pages.
#include <QTest>
#include <QTimer>

#include "app_fixture.h"
#include "fake_service/fake_service.h"
#include "ui/artwork.h"
#include "weather/presentation.h"

namespace nubivex::testing {
namespace {

class RefreshTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(service_.Start(0));
  }
  void TearDown() override {
    AppTest::TearDown();
    service_.Stop();
  }
  ServiceHosts Hosts() const { return {service_.Address(), service_.Address(), service_.Address()}; }
  void StartCity(const std::string& code, int hour = 10) {
    WriteSettings("[set]\nCode=" + code + "\n");
    Start(Hosts(), hour);
  }
  QTimer* Timer() const { return Control<QTimer>("时钟_刷新数据"); }

  FakeService service_{NUBIVEX_FIXTURES "/service"};
};

// The first download starts once the window is on the screen, not before (nothing asks the service while the
// event loop has not run); the page says at once that it is fetching. A window that starts hidden does not wait.
TEST_F(RefreshTest, TheFirstDownloadWaitsForTheFirstPaint) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "starts hidden" : "shown");
    service_.ClearRequests();
    WriteSettings(hidden ? "[set]\nAutoHide=1\n" : "[set]\n");
    Start(Hosts());
    if (!hidden) {
      EXPECT_EQ(Caption("标签EX_提示标签"), QStringLiteral("正在获取数据…"));
    }
    EXPECT_EQ(service_.WaitForRequests(1, std::chrono::milliseconds(hidden ? 10000 : 300)), hidden);
    if (!hidden) {
      ASSERT_TRUE(WaitForFirstPaint());
    }
    ASSERT_TRUE(WaitForRefresh());
    EXPECT_GE(service_.RequestCount(), 1u);
    program_.reset();
    window_.reset();
  }
}

TEST_F(RefreshTest, FirstRefreshFillsTheMainPageAndShowsIt) {
  StartCity("101010100");
  // Nothing known yet: the page says it is fetching, and no placeholder is shown.
  EXPECT_EQ(Caption("标签EX_提示标签"), QStringLiteral("正在获取数据…"));
  EXPECT_EQ(Caption("标签EX_城市名称"), QStringLiteral("—"));
  EXPECT_EQ(Caption("标签EX_今日日落"), QStringLiteral("今日落：—"));
  EXPECT_FALSE(Timer()->isActive()) << "the countdown stops while a refresh runs";
  EXPECT_EQ(Control<ui::PageControl>("选择夹EX1")->CurrentPage(), 0);
  ASSERT_TRUE(WaitForRefresh());

  const std::pair<const char*, const char*> expected[] = {
      {"标签EX_城市名称", "北京"},        {"标签EX_城市代码", "101010100"},
      {"标签EX_天气状态", "晴"},          {"标签EX_天气状态_eng", "Sunny"},
      {"标签EX_天气温度", "3.2℃"},        {"标签EX_天气温度_f", "37.8℉"},
      {"标签EX_天气湿度", "31%"},         {"标签EX_天气气压", "1027"},
      {"标签EX_天气风向", "西北风"},      {"标签EX_能见度", "12km"},
      {"标签EX_风级", "2级"},             {"标签EX_风速", "8km/h"},
      {"标签EX_更新时间", "12月12日(星期六) 14:35"},
      {"标签EX_今日日落", "今日落：16:51"}, {"标签EX_明日日出", "明日出：07:25"},
      {"标签EX_气象预警", "（点击查看详情）\r\n大风蓝色预警"},
      {"标签EX_提示标签", "刷新数据完成"},
  };
  for (const auto& [label, text] : expected) EXPECT_EQ(Caption(label), QString::fromUtf8(text)) << label;
  EXPECT_EQ(Control<ui::PictureBox>("图片框_天气状态标识")->Picture(), ui::SunnyPicture());
  EXPECT_EQ(Control<ui::PageControl>("选择夹EX1")->CurrentPage(), 1);
  EXPECT_TRUE(Timer()->isActive());
  EXPECT_EQ(Timer()->interval(), 1000);
  EXPECT_EQ(program_->Weather().Alarms.size(), 1u);
}

TEST_F(RefreshTest, SeveralAlarmsOfOneKindAreNamedOnce) {
  StartCity("101280101");
  ASSERT_TRUE(WaitForRefresh());
  EXPECT_EQ(Caption("标签EX_气象预警"), QStringLiteral("（点击查看详情）\r\n暴雨黄色预警 雷电黄色预警"));
  EXPECT_EQ(Control<ui::PictureBox>("图片框_天气状态标识")->Picture(), ui::RainPicture()) << "雷阵雨";
  EXPECT_EQ(Caption("标签EX_天气温度"), QStringLiteral("17℃"));
}

// A failed document never clears what was shown and "no alarms" is never said unfetched (this test replaced
// the one of empty labels and "暂无气象预警信息" after a failure, which reported failure as success).
TEST_F(RefreshTest, AFailedDocumentKeepsWhatWasKnownMarkedOld) {
  service_.Misbehave("/dingzhi/*", "status:404");
  StartCity("101010100");
  ASSERT_TRUE(WaitForRefresh());
  EXPECT_EQ(Caption("标签EX_气象预警"), QStringLiteral("预警信息暂时未知（无法获取）"));
  EXPECT_EQ(Caption("标签EX_城市名称"), QStringLiteral("北京"));
  EXPECT_EQ(Caption("标签EX_提示标签"), QStringLiteral("部分数据未更新"));
  // The narrow status line names the cause in full to screen readers and in its tooltip.
  EXPECT_EQ(Control<ui::Label>("标签EX_提示标签")->accessibleName(),
            QStringLiteral("部分数据未更新：天气服务返回错误 (HTTP 404)"));
  EXPECT_EQ(Control<ui::Label>("标签EX_提示标签")->toolTip(), QStringLiteral("部分数据未更新：天气服务返回错误 (HTTP 404)"));
  EXPECT_EQ(program_->Weather().Alarms.size(), 0u);
  EXPECT_EQ(program_->FailuresInARow(), 1);
  EXPECT_EQ(program_->NextRefreshDue(), 30) << "the quick retry";

  // The alarms come back; then the whole service goes: everything stays, marked old, the cause said.
  service_.ClearMisbehaviour();
  program_->RefreshNow();
  ASSERT_TRUE(WaitForRefresh());
  EXPECT_EQ(Caption("标签EX_气象预警"), QStringLiteral("（点击查看详情）\r\n大风蓝色预警"));
  EXPECT_EQ(program_->FailuresInARow(), 0);
  EXPECT_EQ(program_->NextRefreshDue(), 300);
  service_.Stop();
  program_->RefreshNow();
  ASSERT_TRUE(WaitForRefresh());
  EXPECT_EQ(Caption("标签EX_城市名称"), QStringLiteral("北京"));
  EXPECT_EQ(Caption("标签EX_天气温度"), QStringLiteral("3.2℃"));
  EXPECT_EQ(Caption("标签EX_更新时间"), QStringLiteral("数据更新于 10:30 · 网络不可用"));
  EXPECT_EQ(Caption("标签EX_今日日落"), QStringLiteral("今日落：16:51"));
  EXPECT_EQ(Caption("标签EX_气象预警"),
            QStringLiteral("预警信息暂时未知，以下为 10:30 的预警（点击查看详情）\r\n大风蓝色预警"));
  EXPECT_EQ(Caption("标签EX_提示标签"), QStringLiteral("刷新失败"));
  EXPECT_EQ(Control<ui::Label>("标签EX_提示标签")->accessibleName(), QStringLiteral("刷新失败：无法连接天气服务"));
  EXPECT_EQ(Control<ui::PictureBox>("图片框_天气状态标识")->Picture(), ui::SunnyPicture()) << "picture kept";
  EXPECT_EQ(program_->Weather().Alarms.size(), 1u) << "the details stay a click away";
  program_->RefreshTimerTick();
  EXPECT_EQ(Caption("标签EX_提示标签"), QStringLiteral("刷新失败 · 29 秒后重试"));
  EXPECT_EQ(Control<ui::Label>("标签EX_提示标签")->accessibleName(),
            QStringLiteral("刷新失败：无法连接天气服务 · 29 秒后重试"));

  // The next start, service still gone: the cached weather at once, then marked with the cause.
  program_.reset();
  window_.reset();
  Start(DeadService());
  EXPECT_EQ(Caption("标签EX_城市名称"), QStringLiteral("北京"));
  EXPECT_EQ(Caption("标签EX_更新时间"), QStringLiteral("数据更新于 10:30 · 刚刚"));
  EXPECT_EQ(Control<ui::PageControl>("选择夹EX1")->CurrentPage(), 1) << "cached weather is shown at once";
  ASSERT_TRUE(WaitForRefresh());
  EXPECT_EQ(Caption("标签EX_更新时间"), QStringLiteral("数据更新于 10:30 · 网络不可用"));

  // Without a cache: dashes, no weather picture, no "no alarms", the page still turns to the main page.
  program_.reset();
  window_.reset();
  QDir(dir_.filePath("cache")).removeRecursively();
  Start(DeadService());
  ASSERT_TRUE(WaitForRefresh());
  for (const char* label : {"标签EX_城市名称", "标签EX_天气温度", "标签EX_天气温度_f", "标签EX_更新时间"}) {
    EXPECT_EQ(Caption(label), QStringLiteral("—")) << label;
  }
  EXPECT_EQ(Caption("标签EX_今日日落"), QStringLiteral("今日落：—"));
  EXPECT_EQ(Caption("标签EX_气象预警"), QStringLiteral("预警信息暂时未知（无法获取）"));
  EXPECT_TRUE(Control<ui::PictureBox>("图片框_天气状态标识")->Picture().isEmpty()) << "no made-up sun";
  EXPECT_EQ(Control<ui::PageControl>("选择夹EX1")->CurrentPage(), 1);
  EXPECT_TRUE(Timer()->isActive());
}

// F5 and a click on the countdown line refresh at once, keep the page, start the countdown over, and are
// ignored while a refresh runs.
TEST_F(RefreshTest, F5AndAClickOnTheCountdownRefreshAtOnce) {
  StartCity("101010100");
  ASSERT_TRUE(WaitForRefresh());
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  window_->activateWindow();
  window_->ShowPage(Page::Settings);
  program_->RefreshCountdown().RefreshElapsedSeconds = 100;

  std::size_t before = service_.RequestCount();
  QSignalSpy finished(program_.get(), &Program::refreshFinished);
  QTest::mouseClick(Control<ui::Label>("标签EX_提示标签"), Qt::LeftButton);
  EXPECT_TRUE(program_->RefreshRunning());
  EXPECT_EQ(program_->RefreshCountdown().RefreshElapsedSeconds, 0);
  // While it runs, more clicks and F5 start nothing.
  QTest::mouseClick(Control<ui::Label>("标签EX_提示标签"), Qt::LeftButton);
  QTest::keyClick(window_.get(), Qt::Key_F5);
  ASSERT_TRUE(finished.wait(20000));
  EXPECT_EQ(service_.RequestCount() - before, 3u) << "one refresh";
  EXPECT_EQ(Control<ui::PageControl>("选择夹EX1")->CurrentPage(), 5) << "the page stays";

  before = service_.RequestCount();
  QTest::keyClick(window_.get(), Qt::Key_F5);
  EXPECT_TRUE(program_->RefreshRunning());
  ASSERT_TRUE(WaitForRefresh());
  EXPECT_EQ(service_.RequestCount() - before, 3u);
}

// The wall clock running ahead of the steady one between two ticks means the computer slept: the weather shown
// is old, so a refresh starts at once instead of when the countdown ends.
TEST_F(RefreshTest, AWakeFromSleepRefreshesAtOnce) {
  fakeSleepClocks_ = true;
  std::int64_t& wall = wallSeconds_;
  std::int64_t& steady = steadySeconds_;
  wall = 1'797'057'300;
  steady = 500;
  StartCity("101010100");
  ASSERT_TRUE(WaitForRefresh());
  program_->RefreshTimerTick();  // the first reading
  wall += 1;
  steady += 1;
  program_->RefreshTimerTick();
  EXPECT_FALSE(program_->RefreshRunning()) << "an ordinary second";
  wall += 45;  // a slow second or two, or a clock set a little: not a sleep
  steady += 1;
  program_->RefreshTimerTick();
  EXPECT_FALSE(program_->RefreshRunning());
  const std::size_t before = service_.RequestCount();
  wall += 8 * 3600;  // a night in sleep
  steady += 1;
  program_->RefreshTimerTick();
  EXPECT_TRUE(program_->RefreshRunning());
  EXPECT_EQ(program_->RefreshCountdown().RefreshElapsedSeconds, 0);
  ASSERT_TRUE(WaitForRefresh());
  EXPECT_EQ(service_.RequestCount() - before, 3u);
}

TEST_F(RefreshTest, GreetingFollowsTheInjectedHour) {
  const std::pair<int, const char*> cases[] = {
      {0, "你好呀，"},  {1, "夜深了，注意休息哟~"}, {4, "夜深了，注意休息哟~"},
      {5, "早安，祝你能愉快的度过这一天~"}, {9, "早安，祝你能愉快的度过这一天~"}, {10, "你好呀，"},
      {12, "中午到啦，快去饱餐一顿吧。"}, {14, "中午到啦，快去饱餐一顿吧。"}, {15, "你好呀，"},
  };
  StartCity("101010100");
  ASSERT_TRUE(WaitForRefresh());
  for (const auto& [hour, greeting] : cases) {
    hour_ = hour;
    program_->ShowRefresh(RefreshKind::Timer, CurrentReport{});
    QString expected = QString::fromUtf8(greeting);
    if (expected == QStringLiteral("你好呀，")) expected += QString::fromStdString(program_->UserName());
    EXPECT_EQ(Caption("标签EX_tips"), expected) << hour;
  }
}

TEST_F(RefreshTest, CountdownStartsTheNextRefreshWhichKeepsThePage) {
  StartCity("101010100");
  ASSERT_TRUE(WaitForRefresh());
  Countdown& st = program_->RefreshCountdown();
  st.RefreshIntervalSeconds = 3;
  st.RefreshElapsedSeconds = 0;
  window_->ShowPage(Page::Settings);

  program_->RefreshTimerTick();
  EXPECT_EQ(Caption("标签EX_提示标签"), QStringLiteral("2 秒后刷新"));
  program_->RefreshTimerTick();
  EXPECT_EQ(Caption("标签EX_提示标签"), QStringLiteral("1 秒后刷新"));
  const std::size_t before = service_.RequestCount();
  program_->RefreshTimerTick();
  EXPECT_EQ(st.RefreshElapsedSeconds, 0);
  EXPECT_EQ(Caption("标签EX_提示标签"), QStringLiteral("3 秒后刷新"));
  EXPECT_TRUE(program_->RefreshRunning());
  EXPECT_FALSE(Timer()->isActive());

  // While it runs, another start is ignored: refreshes never overlap.
  program_->StartRefresh(RefreshKind::Timer);
  ASSERT_TRUE(WaitForRefresh());
  EXPECT_EQ(service_.RequestCount() - before, 3u) << "one refresh: three documents";
  EXPECT_EQ(Control<ui::PageControl>("选择夹EX1")->CurrentPage(), 5) << "a timed refresh keeps the page";
  EXPECT_EQ(Caption("标签EX_提示标签"), QStringLiteral("刷新数据完成"));
}

TEST_F(RefreshTest, PictureRulesOnTheMainPage) {
  StartCity("101010100");
  ASSERT_TRUE(WaitForRefresh());
  const std::pair<const char*, QByteArray> cases[] = {
      {"多云转晴", ui::CloudyPicture()}, {"小雨", ui::RainPicture()}, {"阴", ui::RainPicture()},
      {"雨夹雪", ui::SnowPicture()},    {"霜", ui::SnowPicture()},   {"大风", ui::WindPicture()},
      {"雾", ui::FogPicture()},         {"霾", ui::HazePicture()},   {"晴", ui::SunnyPicture()},
  };
  // Applied in order: "阴" matches nothing and keeps the picture before it.
  for (const auto& [weather, picture] : cases) {
    CurrentReport report;
    report.Conditions.WeatherText = weather;
    report.ConditionsResult = DocumentResult::Ok();
    program_->ShowRefresh(RefreshKind::Timer, report);
    EXPECT_EQ(Control<ui::PictureBox>("图片框_天气状态标识")->Picture(), picture) << weather;
  }
}

}  // namespace
}  // namespace nubivex::testing
