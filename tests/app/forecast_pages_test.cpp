// The seven-day and days 8-15 pages against the fake weather service: the rows, the pictures, the failure
// message, the pages, and presses while a download runs.
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "app/forecast_pages.h"
#include "app_fixture.h"
#include "fake_service/fake_service.h"
#include "ui/artwork.h"

namespace nubivex::testing {
namespace {

// The four text columns of a row: 状况, 日期, 最低/高温度, 风.
using Row = std::array<const char*, 4>;

// A seven-day page of `days` days, each with every marker the parser looks for.
std::string SevenDayPage(int days) {
  std::string page = "<html><body><ul class=\"t clearfix\">\n";
  for (int d = 1; d <= days; ++d) {
    const std::string n = std::to_string(d);
    page += "<li>\n<h1>" + n + "日</h1>\n<p title=\"晴\" class=\"wea\">晴</p>\n<p class=\"tem\"><span>" + n +
            "</span>/<i>-" + n + "℃</i></p>\n<p class=\"win\"><em><span title=\"北风\" class=\"N\"></span></em>" +
            "<i>3级</i></p>\n</li>\n";
  }
  return page + "</ul>\n<i class=\"line1\"></i>\n</body></html>\n";
}

std::string FifteenDayPage(int days) {
  std::string page = "<html><body><ul class=\"t clearfix\">\n";
  for (int d = 1; d <= days; ++d) {
    const std::string n = std::to_string(d);
    page += "<li class=\"t\">\n<span class=\"time\">" + n + "日</span>\n<span class=\"wea\">小雨</span>\n" +
            "<span class=\"tem\"><em>" + n + "℃</em>/-" + n + "℃</span>\n<span class=\"wind\">南风</span>\n" +
            "<span class=\"wind1\">3级</span>\n</li>\n";
  }
  return page + "</ul>\n<div class=\"explain\">说明</div>\n</body></html>\n";
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A city whose pages hold six days only, served beside the recorded ones.
constexpr const char* kSixDayCity = "101999999";

class ForecastPagesTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The recorded responses, plus the six-day pages, in a folder of the test's own.
    ASSERT_TRUE(root_.isValid());
    const std::filesystem::path root = root_.path().toStdString();
    std::filesystem::copy(NUBIVEX_FIXTURES "/service", root, std::filesystem::copy_options::recursive);
    WriteFile(root / "web/weather" / (std::string(kSixDayCity) + ".shtml"), SevenDayPage(6));
    WriteFile(root / "web/weather15d" / (std::string(kSixDayCity) + ".shtml"), FifteenDayPage(6));
    service_ = std::make_unique<FakeService>(root);
    ASSERT_TRUE(service_->Start(0));

    WriteSettings("[set]\nCode=101010100\n");
    Start({service_->Address(), service_->Address(), service_->Address()});
    ASSERT_TRUE(WaitForRefresh());
    boxes_.clear();
    pages_ = &program_->Forecasts();
  }
  void TearDown() override {
    AppTest::TearDown();
    if (service_) service_->Stop();
  }

  struct Page {
    const char* button;
    const char* list;
    int page;
    const char* path;  // the document the press asks for
  };
  static constexpr Page kSevenDay{"超级按钮EX1", "超级列表框EX_七日", 2, "/weather/101010100.shtml"};
  static constexpr Page kFifteenDay{"超级按钮EX3", "超级列表框EX_十五日", 3, "/weather15d/101010100.shtml"};

  // Presses the page's button and waits until its result is shown; false when nothing came in time.
  bool Press(const Page& p) {
    QSignalSpy shown(pages_, &ForecastPages::forecastShown);
    Control<ui::Button>(p.button)->click();
    return shown.wait(20000);
  }

  int CurrentPage() const { return Control<ui::PageControl>("选择夹EX1")->CurrentPage(); }
  // The list as the program fills it: its page is built on first use, a fill included.
  ui::SuperList* List(const char* name) const {
    window_->SevenDay();
    window_->FifteenDay();
    return Control<ui::SuperList>(name);
  }
  int Rows(const char* list) const { return ui::GetItemCount_SuperListboxEx(List(list)); }
  QString Cell(const char* list, int row, int column) const {
    return ui::GetItemTitle_SuperListboxEx(List(list), row, column);
  }
  QByteArray Picture(const char* list, int row) const { return ui::GetItemIco_SuperListboxEx(List(list), row, 0); }
  void ExpectRow(const char* list, int row, const Row& expected) const {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Cell(list, row, c + 1), QString::fromUtf8(expected[c])) << list << row << c;
  }
  std::size_t RequestsFor(const std::string& path) const {
    std::size_t n = 0;
    for (const RecordedRequest& r : service_->Requests()) n += r.path == path ? 1 : 0;
    return n;
  }

  QTemporaryDir root_;
  std::unique_ptr<FakeService> service_;
  ForecastPages* pages_ = nullptr;
};

TEST_F(ForecastPagesTest, SevenDayPageListsEveryDayOfBeijing) {
  Control<ui::Button>(kSevenDay.button)->click();
  EXPECT_EQ(CurrentPage(), 0) << "the loading page while the download runs";
  EXPECT_TRUE(pages_->SevenDayRunning());
  QSignalSpy shown(pages_, &ForecastPages::forecastShown);
  ASSERT_TRUE(shown.wait(20000));
  EXPECT_EQ(shown.at(0).at(0).toInt(), 2);
  EXPECT_TRUE(shown.at(0).at(1).toBool());
  EXPECT_FALSE(pages_->SevenDayRunning());
  EXPECT_EQ(CurrentPage(), 2);
  EXPECT_TRUE(boxes_.empty());

  // Read by eye off tests/fixtures/service/web/weather/101010100.shtml ("&lt;3级" shows decoded).
  const char* list = kSevenDay.list;
  ASSERT_EQ(Rows(list), 7);
  ExpectRow(list, 0, {"晴", "12日（今天）", "-5℃/6", "3-4级转<3级 - 西北风"});
  ExpectRow(list, 1, {"晴转多云", "13日（明天）", "-6℃/4", "<3级 - 北风"});
  ExpectRow(list, 3, {"阴转小雪", "15日（周二）", "-6℃/1", "<3级 - 东风"});
  ExpectRow(list, 6, {"雾转晴", "18日（周五）", "-6℃/5", "4-5级转3-4级 - 西北风"});
  EXPECT_EQ(Cell(list, 0, 0), QString()) << "column 0 holds only the picture";

  // The last word rule that holds decides the picture.
  const std::pair<int, QByteArray> pictures[] = {
      {0, ui::SunnyPicture()}, {1, ui::CloudyPicture()}, {2, ui::CloudyPicture()}, {3, ui::SnowPicture()},
      {4, ui::SnowPicture()},  {5, ui::HazePicture()},   {6, ui::FogPicture()},
  };
  for (const auto& [row, picture] : pictures) EXPECT_EQ(Picture(list, row), picture) << row;

  const ForecastTable& table = pages_->SevenDayTable();
  ASSERT_EQ(table.size(), 7u);
  EXPECT_EQ(table[6].DayLabel, "18日（周五）");
  EXPECT_EQ(table[0].Temperature1, "-5℃");
  EXPECT_EQ(table[0].Temperature2, "6");
  EXPECT_EQ(RequestsFor(kSevenDay.path), 1u);
  EXPECT_EQ(Rows(kFifteenDay.list), 0) << "the other list is not touched";
}

TEST_F(ForecastPagesTest, FifteenDayPageListsDaysEightToFifteen) {
  ASSERT_TRUE(Press(kFifteenDay));
  EXPECT_EQ(CurrentPage(), 3);
  EXPECT_TRUE(boxes_.empty());

  // Read by eye off tests/fixtures/service/web/weather15d/101010100.shtml.
  const char* list = kFifteenDay.list;
  ASSERT_EQ(Rows(list), 8) << "more than seven days are all listed";
  // Low, then high, as the seven-day list and the shared heading "最低/高温度" have them.
  ExpectRow(list, 0, {"晴", "周六（19日）", "-7℃/4", "3-4级 - 西北风"});
  ExpectRow(list, 2, {"阴", "周一（21日）", "-5℃/2", "<3级 - 东北风转北风"});
  ExpectRow(list, 5, {"大风", "周四（24日）", "-8℃/3", "5-6级 - 西北风"});
  ExpectRow(list, 7, {"浮尘", "周六（26日）", "-5℃/5", "<3级 - 西南风"});

  const std::pair<int, QByteArray> pictures[] = {
      {0, ui::SunnyPicture()}, {1, ui::CloudyPicture()}, {2, ui::CloudyPicture()}, {3, ui::SnowPicture()},
      {4, ui::SnowPicture()},  {5, ui::WindPicture()},   {6, ui::SunnyPicture()},  {7, QByteArray()},
  };
  for (const auto& [row, picture] : pictures) EXPECT_EQ(Picture(list, row), picture) << row;

  ASSERT_EQ(pages_->FifteenDayTable().size(), 8u);
  EXPECT_EQ(pages_->FifteenDayTable()[7].WeatherText, "浮尘");
  EXPECT_EQ(pages_->FifteenDayTable()[0].Temperature1, "4") << "the record keeps the page's order";
  EXPECT_EQ(pages_->FifteenDayTable()[0].Temperature2, "-7℃");
  EXPECT_EQ(RequestsFor(kFifteenDay.path), 1u);
  EXPECT_EQ(Rows(kSevenDay.list), 0) << "the other list is not touched";
}

// Every way a fetch can fail: the box "获取数据失败" with the cause when the service could not be asked (this
// test once expected the bare text for every failure), the error icon and the default title, then the main
// page; the rows of the last good fetch stay, the table holds what this fetch found.
TEST_F(ForecastPagesTest, FailedFetchSaysSoAndKeepsThePreviousRows) {
  struct Failure {
    const char* what;
    const char* mode;  // misbehaviour of the service, or nullptr: the six-day city
    std::size_t daysKept;
    const char* message;  // nullptr: "获取数据失败", with or without a cause
  };
  const Failure failures[] = {
      {"status 500", "status:500", 0, "获取数据失败：天气服务返回错误 (HTTP 500)"},
      {"empty body", "empty", 0, "获取数据失败：天气服务的回答无法使用"},
      {"an error page", "html", 0, "获取数据失败：天气服务的回答无法使用"},
      {"cut short", "truncate", 0, nullptr},
      {"six days", nullptr, 6, "获取数据失败"},
  };
  for (const Page& p : {kSevenDay, kFifteenDay}) {
    const bool seven = p.page == 2;
    program_->Source().CityCode = "101010100";
    ASSERT_TRUE(Press(p));
    ASSERT_EQ(CurrentPage(), p.page);
    const int goodRows = Rows(p.list);
    const QString goodDay = Cell(p.list, goodRows - 1, 2);
    for (const Failure& f : failures) {
      SCOPED_TRACE(std::string(p.list) + ": " + f.what);
      boxes_.clear();
      service_->ClearMisbehaviour();
      program_->Source().CityCode = f.mode ? "101010100" : kSixDayCity;
      if (f.mode) {
        ASSERT_TRUE(service_->Misbehave(seven ? "/weather/*" : "/weather15d/*", f.mode));
      }
      QSignalSpy shown(pages_, &ForecastPages::forecastShown);
      Control<ui::Button>(p.button)->click();
      EXPECT_EQ(CurrentPage(), 0);
      ASSERT_TRUE(shown.wait(20000));
      EXPECT_FALSE(shown.at(0).at(1).toBool());
      ASSERT_EQ(boxes_.size(), 1u);
      if (f.message) {
        EXPECT_EQ(boxes_[0].text, QString::fromUtf8(f.message));
      } else {
        EXPECT_TRUE(boxes_[0].text.startsWith(QStringLiteral("获取数据失败"))) << boxes_[0].text.toStdString();
      }
      EXPECT_EQ(boxes_[0].style, 16);
      EXPECT_EQ(boxes_[0].title, QStringLiteral("信息："));
      EXPECT_EQ(CurrentPage(), 1);
      EXPECT_EQ(Rows(p.list), goodRows);
      EXPECT_EQ(Cell(p.list, goodRows - 1, 2), goodDay);
      const ForecastTable& table = seven ? pages_->SevenDayTable() : pages_->FifteenDayTable();
      EXPECT_EQ(table.size(), f.daysKept);
      if (f.daysKept > 0) {
        EXPECT_EQ(table.back().DayLabel, "6日");
      }
    }
  }
}

TEST_F(ForecastPagesTest, APressWhileItsDownloadRunsIsIgnored) {
  ASSERT_TRUE(service_->Misbehave("/weather/*", "delay:1500"));
  QSignalSpy shown(pages_, &ForecastPages::forecastShown);
  auto* button = Control<ui::Button>(kSevenDay.button);
  button->click();
  // The page buttons stay usable while the loading page shows: the main page comes back and is pressed again.
  Control<ui::PageControl>("选择夹EX1")->SetCurrentPage(1);
  button->click();
  EXPECT_EQ(CurrentPage(), 1) << "an ignored press changes no page";
  EXPECT_TRUE(pages_->SevenDayRunning());

  // The other page's button has a worker of its own and is not held up.
  Control<ui::Button>(kFifteenDay.button)->click();
  EXPECT_TRUE(pages_->FifteenDayRunning());

  QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 20000);
  EXPECT_EQ(RequestsFor(kSevenDay.path), 1u);
  EXPECT_EQ(RequestsFor(kFifteenDay.path), 1u);
  EXPECT_EQ(Rows(kSevenDay.list), 7);
  EXPECT_EQ(Rows(kFifteenDay.list), 8);
  // The user left the seven-day download's loading page (for the main page, then the fifteen-day one): only
  // the fifteen-day download, whose loading page the user waited on, shows its page, whichever ends last.
  EXPECT_EQ(CurrentPage(), 3);

  // Once it has ended the button works again, and downloads again.
  service_->ClearMisbehaviour();
  ASSERT_TRUE(Press(kSevenDay));
  EXPECT_EQ(RequestsFor(kSevenDay.path), 2u) << "nothing of the earlier download is reused";
  EXPECT_EQ(shown.count(), 3) << "the ignored press never produced a result";
}

TEST_F(ForecastPagesTest, EveryPressDownloadsForTheCurrentCity) {
  ASSERT_TRUE(Press(kSevenDay));
  ASSERT_EQ(Cell(kSevenDay.list, 0, 2), QStringLiteral("12日（今天）"));
  // The city is read at the press, so a new code in the state is used at once, and nothing is cached.
  program_->Source().CityCode = "101280101";
  ASSERT_TRUE(Press(kSevenDay));
  EXPECT_EQ(RequestsFor("/weather/101280101.shtml"), 1u);
  EXPECT_EQ(Rows(kSevenDay.list), 7);
  EXPECT_EQ(Cell(kSevenDay.list, 0, 1), QStringLiteral("雷阵雨"));
  EXPECT_EQ(pages_->SevenDayTable()[1].WeatherText, "中雨转小雨");
  ASSERT_TRUE(Press(kSevenDay));
  EXPECT_EQ(RequestsFor("/weather/101280101.shtml"), 2u);
}

// The fifteen-day page writes a day's high before its low, the seven-day page the other way round: both lists
// show the low first, under their shared heading "最低/高温度", with the same rules for a missing value.
TEST_F(ForecastPagesTest, BothListsShowTheLowThenTheHigh) {
  struct Case {
    const char* t1;
    const char* t2;
    const char* sevenDayCell;
    const char* fifteenDayCell;
  };
  const Case cases[] = {
      {"-5℃", "6", "-5℃/6", "6/-5℃"},
      {"20℃", "", "20℃", "/20℃"},
      {"", "7", "/7", "7"},
      {"", "", "NULL", "NULL"},
  };
  for (const Page& p : {kSevenDay, kFifteenDay}) {
    ForecastTable table;
    for (const Case& c : cases) table.push_back({"day", "晴", c.t1, c.t2, "北风", "3级"});
    while (table.size() < ForecastPages::kMinimumDays) table.push_back(table.back());
    pages_->FillForecastList(table, DocumentResult::Ok(), List(p.list),
                             p.page == 2 ? nubivex::Page::SevenDay : nubivex::Page::FifteenDay);
    EXPECT_EQ(CurrentPage(), p.page);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
      const Case& c = cases[i];
      EXPECT_EQ(Cell(p.list, i, 3), QString::fromUtf8(p.page == 2 ? c.sevenDayCell : c.fifteenDayCell))
          << p.list << " " << c.t1 << "|" << c.t2;
    }
  }
}

// A download that ends after the user went to another page fills its list, or says it failed, and leaves the
// user on the page they chose; the side marker and the page agree.
TEST_F(ForecastPagesTest, ADownloadThatEndsAfterTheUserLeftDoesNotPullThemBack) {
  struct Case {
    const char* name;
    Page forecast;
    const char* city;        // kSixDayCity: the download fails
    const char* goTo;        // the side button the user presses while the download runs
    int goToPage;
  };
  const Case cases[] = {
      {"seven days, then settings", kSevenDay, "101010100", "按钮EX3", 5},
      {"fifteen days, then about", kFifteenDay, "101010100", "按钮EX4", 6},
      {"seven days, then the city page", kSevenDay, "101010100", "按钮EX6", 7},
      {"fifteen days, then home", kFifteenDay, "101010100", "按钮EX1", 1},
      {"a failed download, then settings", kSevenDay, kSixDayCity, "按钮EX3", 5},
      {"a failed download, then about", kFifteenDay, kSixDayCity, "按钮EX4", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.clear();
    program_->Source().CityCode = c.city;
    const bool fails = std::string(c.city) == kSixDayCity;
    ui::DeleteItem_SuperListboxEx(List(c.forecast.list), -1);
    QSignalSpy shown(pages_, &ForecastPages::forecastShown);
    Control<ui::Button>(c.forecast.button)->click();
    ASSERT_EQ(CurrentPage(), 0);
    // The result is handed over through the event loop, so it cannot arrive before this press.
    auto* side = Control<ui::Button>(c.goTo);
    side->click();
    ASSERT_EQ(CurrentPage(), c.goToPage);
    ASSERT_TRUE(shown.wait(20000));
    EXPECT_EQ(shown.at(0).at(1).toBool(), !fails);
    EXPECT_EQ(CurrentPage(), c.goToPage) << "the page the user went to stays";
    QTRY_COMPARE_WITH_TIMEOUT(window_->Marker()->Top(), side->Top(), 5000);
    EXPECT_EQ(Rows(c.forecast.list), fails ? 0 : (c.forecast.page == 2 ? 7 : 8));
    EXPECT_EQ(boxes_.size(), fails ? 1u : 0u);
  }

  // Waiting on the loading page, the next download shows its page as before.
  program_->Source().CityCode = "101010100";
  ASSERT_TRUE(Press(kSevenDay));
  EXPECT_EQ(CurrentPage(), 2);
}

// The row rules, straight from a table: temperatures, wind, pictures, and any number of days from seven up.
TEST_F(ForecastPagesTest, FillForecastListRowRules) {
  struct Day {
    const char* weather;
    const char* t1;
    const char* t2;
    const char* force;
    const char* direction;
    const char* temperatureCell;
    const char* windCell;
    int picture;  // WeatherPictureBytes index, 0: none
  };
  const Day days[] = {
      {"晴", "-5℃", "6", "3级", "北风", "-5℃/6", "3级 - 北风", 1},
      {"阴", "", "", "", "东风", "NULL", " - 东风", 2},
      {"雷阵雨", "20℃", "", "<3级", "", "20℃", "<3级 - ", 4},
      {"浮尘", "", "7", "4级", "南风", "/7", "4级 - 南风", 0},
      {"雨夹雪", "1", "-2℃", "", "", "1/-2℃", " - ", 6},
      {"大风转小雨", "3", "4", "6级", "西风", "3/4", "6级 - 西风", 3},
      {"", "", "", "", "", "NULL", " - ", 0},
      {"霾转雾", "2", "3", "1级", "北风", "2/3", "1级 - 北风", 7},
  };
  ForecastTable table;
  for (const Day& d : days) table.push_back({"day", d.weather, d.t1, d.t2, d.direction, d.force});
  auto* list = List(kSevenDay.list);
  // Rows left from before are replaced, not added to.
  for (int i = 0; i < 3; ++i) ui::InsertItem_SuperListboxEx(list, -1);

  pages_->FillForecastList(table, DocumentResult::Ok(), list, nubivex::Page::SevenDay);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(CurrentPage(), 2);
  ASSERT_EQ(Rows(kSevenDay.list), 8);
  for (int i = 0; i < 8; ++i) {
    const Day& d = days[i];
    EXPECT_EQ(Cell(kSevenDay.list, i, 1), QString::fromUtf8(d.weather)) << i;
    EXPECT_EQ(Cell(kSevenDay.list, i, 2), QStringLiteral("day")) << i;
    EXPECT_EQ(Cell(kSevenDay.list, i, 3), QString::fromUtf8(d.temperatureCell)) << i;
    EXPECT_EQ(Cell(kSevenDay.list, i, 4), QString::fromUtf8(d.windCell)) << i;
    EXPECT_EQ(Picture(kSevenDay.list, i), ui::WeatherPictureBytes(d.picture)) << i;
  }

  // Six days: the message, the main page, the list as it was.
  table.resize(6);
  pages_->FillForecastList(table, DocumentResult::Ok(), list, nubivex::Page::SevenDay);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("获取数据失败"));
  EXPECT_EQ(CurrentPage(), 1);
  EXPECT_EQ(Rows(kSevenDay.list), 8);
}

// A hostile page of thousands of days: the list shows its first rows at once and takes the rest from the event
// loop, a slice at a time, so the window keeps answering; a new fill of the same list stops the unfinished one.
TEST_F(ForecastPagesTest, ALongTableFillsFromTheEventLoopAndANewFillStopsIt) {
  ForecastTable many(20000, ForecastDay{"day", "晴", "1", "2", "北风", "3级"});
  auto* list = List(kSevenDay.list);
  pages_->FillForecastList(many, DocumentResult::Ok(), list, nubivex::Page::SevenDay);
  EXPECT_EQ(Rows(kSevenDay.list), static_cast<int>(ForecastPages::kRowsAtOnce));
  EXPECT_TRUE(pages_->Filling(list));
  EXPECT_EQ(CurrentPage(), 2);
  QTRY_VERIFY_WITH_TIMEOUT(!pages_->Filling(list), 60000);
  EXPECT_EQ(Rows(kSevenDay.list), 20000);
  EXPECT_EQ(Cell(kSevenDay.list, 19999, 3), QStringLiteral("1/2"));

  pages_->FillForecastList(many, DocumentResult::Ok(), list, nubivex::Page::SevenDay);
  QCoreApplication::processEvents();  // one more slice of the long fill
  ForecastTable week(7, ForecastDay{"day", "雨", "5", "6", "南风", "1级"});
  pages_->FillForecastList(week, DocumentResult::Ok(), list, nubivex::Page::SevenDay);
  EXPECT_FALSE(pages_->Filling(list));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(Rows(kSevenDay.list), 7) << "the long fill added nothing after the new one";
  EXPECT_EQ(Cell(kSevenDay.list, 6, 1), QStringLiteral("雨"));
}

}  // namespace
}  // namespace nubivex::testing
