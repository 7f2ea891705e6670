// The forecast pages' temperature charts in the real window: the chart takes the list's place and back, shows
// the days the list shows (also after a failed download), reaches the whole fortnight once both lists hold
// days, and opens first when the settings page asks for it.
#include <QSignalSpy>
#include <QTest>

#include "app/forecast_charts.h"
#include "app/forecast_pages.h"
#include "app/trend_chart.h"
#include "app_fixture.h"
#include "fake_service/fake_service.h"

namespace nubivex::testing {
namespace {

class ForecastChartsTest : public AppTest {
 protected:
  // Starts the fake service, points the program at it for Beijing's code, waits for the first
  // refresh, then empties `boxes_` so that only messages raised by the test itself are counted.
  void SetUp() override {
    AppTest::SetUp();
    service_ = std::make_unique<FakeService>(NUBIVEX_FIXTURES "/service");
    ASSERT_TRUE(service_->Start(0));
    WriteSettings("[set]\nCode=101010100\n");
    Start({service_->Address(), service_->Address(), service_->Address()});
    ASSERT_TRUE(WaitForRefresh());
    boxes_.clear();
  }
  // The program is torn down before the service it downloads from is stopped.
  void TearDown() override {
    AppTest::TearDown();
    if (service_) service_->Stop();
  }

  // Presses the main page's forecast button and waits until the page is filled.
  void Fetch(const char* button) {
    // The spy is made before the click so that no emission can be missed; the signal's second
    // argument tells whether the fill succeeded.
    QSignalSpy shown(&program_->Forecasts(), &ForecastPages::forecastShown);
    Control<ui::Button>(button)->click();
    ASSERT_TRUE(shown.wait(20000)) << button;
    ASSERT_TRUE(shown.at(0).at(1).toBool()) << button;
  }
  TrendChart* Chart(const char* name) const { return Control<TrendChart>(name); }
  static std::vector<std::string> Labels(const Trend& t) {
    std::vector<std::string> labels;
    for (const TrendDay& d : t.Days) labels.push_back(d.Label);
    return labels;
  }

  std::unique_ptr<FakeService> service_;
};

// Covers the seven-day page: the list shows first, one press puts the chart in its place, and a
// second press brings the list back.
TEST_F(ForecastChartsTest, TheChartButtonSwapsListAndChartOfTheSameDays) {
  // The charts wait for their pages: a refresh builds neither forecast page.
  EXPECT_FALSE(window_->Built(Page::SevenDay));
  EXPECT_FALSE(window_->Built(Page::FifteenDay));
  Fetch("超级按钮EX1");
  auto* list = Control<ui::SuperList>("超级列表框EX_七日");
  auto* chart = Chart("图表EX_七日气温");
  auto* view = Control<ui::Button>("按钮EX_七日图表");
  EXPECT_TRUE(list->isVisible()) << "the list shows first";
  EXPECT_FALSE(chart->isVisible());
  EXPECT_EQ(view->Caption(), QStringLiteral("气温图表"));
  EXPECT_FALSE(Control<ui::Button>("按钮EX_七日全部")->isVisible());

  view->click();
  EXPECT_FALSE(list->isVisible());
  EXPECT_TRUE(chart->isVisible());
  // The chart reuses the list's rectangle, so swapping them leaves the rest of the page unchanged.
  EXPECT_EQ(chart->geometry(), list->geometry()) << "the chart stands where the list does";
  EXPECT_EQ(view->Caption(), QStringLiteral("列表"));
  const Trend& t = chart->Shown();
  ASSERT_EQ(t.Days.size(), 7u);
  // The same days and low/high as the list: "-5℃/6", "-6℃/4", ... "-6℃/5".
  EXPECT_EQ(t.Days[0].Label, "12日（今天）");
  EXPECT_EQ(t.Days[0].Low, -5);
  EXPECT_EQ(t.Days[0].High, 6);
  EXPECT_EQ(t.Days[6].Low, -6);
  EXPECT_EQ(t.Days[6].High, 5);
  EXPECT_TRUE(chart->accessibleName().startsWith(QStringLiteral("7日气温：12日（今天） 晴 最低 -5℃ 最高 6℃；")))
      << chart->accessibleName().toStdString();
  EXPECT_EQ(chart->accessibleDescription(), QStringLiteral("图表EX_七日气温"));
  // Grabbing the widget runs its painting; a null image would mean nothing was drawn.
  const QImage painted = chart->grab().toImage();
  EXPECT_FALSE(painted.isNull());

  view->click();
  EXPECT_TRUE(list->isVisible());
  EXPECT_FALSE(chart->isVisible());
  // No message box came up during the swaps.
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ForecastChartsTest, BothListsFilledLetEitherChartShowTheFortnight) {
  Fetch("超级按钮EX3");
  // Only the fifteen-day list is filled here, so its chart holds just its own 8 days and offers no
  // fortnight.
  program_->Charts().ShowChart(Page::FifteenDay, true);
  auto* fortnight = Control<ui::Button>("按钮EX_十五日全部");
  EXPECT_FALSE(fortnight->isVisible()) << "only the days 8-15 are at hand";
  EXPECT_EQ(Chart("图表EX_十五日气温")->Shown().Days.size(), 8u);

  Fetch("超级按钮EX1");
  program_->Charts().ShowChart(Page::SevenDay, true);
  // Once both lists are filled, each chart can show the 15 days. Days 0-6 come from the seven-day
  // list and days 7-14 from the fifteen-day list, so day 7 is 19日 with -7/4. OwnPage marks the
  // days of the chart's own page: day 0 for page 2 and day 14 for page 3. A second press narrows
  // the chart back to 7 or 8 days.
  for (const auto& [page, chartName, buttonName, pageIndex] :
       {std::tuple{Page::SevenDay, "图表EX_七日气温", "按钮EX_七日全部", 2},
        std::tuple{Page::FifteenDay, "图表EX_十五日气温", "按钮EX_十五日全部", 3}}) {
    SCOPED_TRACE(chartName);
    window_->ShowPage(page);
    auto* button = Control<ui::Button>(buttonName);
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->Caption(), QStringLiteral("显示15天"));
    button->click();
    EXPECT_EQ(button->Caption(), QStringLiteral("只看本页"));
    const Trend& t = Chart(chartName)->Shown();
    ASSERT_EQ(t.Days.size(), 15u);
    EXPECT_EQ(t.Days[0].Label, "12日（今天）");
    EXPECT_EQ(t.Days[7].Label, "周六（19日）");
    EXPECT_EQ(t.Days[7].Low, -7);
    EXPECT_EQ(t.Days[7].High, 4);
    EXPECT_EQ(t.Days[0].OwnPage, pageIndex == 2);
    EXPECT_EQ(t.Days[14].OwnPage, pageIndex == 3);
    EXPECT_TRUE(Chart(chartName)->accessibleName().startsWith(QStringLiteral("15日气温：")));
    button->click();
    EXPECT_EQ(Chart(chartName)->Shown().Days.size(), pageIndex == 2 ? 7u : 8u);
  }
}

// With the service stopped, the press reports failure and raises one message box. The chart still
// shows the days of the last good fill, and the chart view stays chosen.
TEST_F(ForecastChartsTest, AFailedDownloadLeavesTheChartWithTheListsDays) {
  Fetch("超级按钮EX1");
  program_->Charts().ShowChart(Page::SevenDay, true);
  const std::vector<std::string> before = Labels(Chart("图表EX_七日气温")->Shown());
  service_->Stop();
  QSignalSpy shown(&program_->Forecasts(), &ForecastPages::forecastShown);
  Control<ui::Button>("超级按钮EX1")->click();
  ASSERT_TRUE(shown.wait(20000));
  EXPECT_FALSE(shown.at(0).at(1).toBool());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(Labels(Chart("图表EX_七日气温")->Shown()), before);
  EXPECT_EQ(Chart("图表EX_七日气温")->Shown().Days[0].High, 6);
  EXPECT_TRUE(program_->Charts().ChartShown(Page::SevenDay)) << "the view the user chose stays";
}

// Turns on the settings switch that makes the chart the view a forecast page opens on.
TEST_F(ForecastChartsTest, TheSettingsSwitchMakesTheChartTheViewAPageOpensOn) {
  OpenSettingsPage();
  auto* sw = Control<ui::SlideSwitch>("滑动按钮EX_默认显示气温图表");
  // The switch is clicked at its middle like a user would click it; setting it from code would not
  // write the preference.
  QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(sw->width() / 2, sw->height() / 2));
  ASSERT_TRUE(sw->Checked());
  // With the switch on, each forecast page opens on its chart rather than its list after a fill.
  for (const char* button : {"超级按钮EX1", "超级按钮EX3"}) {
    Fetch(button);
    const bool seven = std::string(button) == "超级按钮EX1";
    EXPECT_TRUE(Chart(seven ? "图表EX_七日气温" : "图表EX_十五日气温")->isVisible()) << button;
    EXPECT_FALSE(Control<ui::SuperList>(seven ? "超级列表框EX_七日" : "超级列表框EX_十五日")->isVisible()) << button;
  }
  // Turned off, the next fill opens on the list again, even after the user had chosen the chart.
  QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(sw->width() / 2, sw->height() / 2));
  ASSERT_FALSE(sw->Checked());
  // A fresh fill after the switch is off shows the list, even though the chart was the view
  // before.
  Fetch("超级按钮EX1");
  EXPECT_TRUE(Control<ui::SuperList>("超级列表框EX_七日")->isVisible());
  EXPECT_FALSE(Chart("图表EX_七日气温")->isVisible());
}

}  // namespace
}  // namespace nubivex::testing
