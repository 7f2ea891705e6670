// The fetchers against the fake service serving the recorded responses: the records they build, the requests
// they send (paths, queries, exact header lines) and what every kind of failure leaves behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_service/fake_service.h"
#include "../support/weather_records.h"
#include "weather/fetchers.h"

namespace nubivex {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;
using testing::AlarmsOf;
using testing::DaysOf;

constexpr const char* kDefaultUserAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; 2Pac; .NET CLR 2.0.50727; .NET CLR 3.0.04506.648; .NET "
    "CLR 3.5.21022)";
constexpr const char* kSevenDayUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/102.0.5005.63 "
    "Safari/537.36 Edg/102.0.1245.33";

Headers DefaultBlock(const std::string& url) {
  return {{"Referer", url},
          {"Accept", "*/*"},
          {"Accept-Language", "zh-cn"},
          {"User-Agent", kDefaultUserAgent},
          {"Content-Type", "application/x-www-form-urlencoded"}};
}

// What the program chose to send: every header but the Host line the HTTP layer adds on its own.
Headers ProgramHeaders(const RecordedRequest& r) {
  Headers out;
  for (const auto& h : r.headers) {
    if (h.first != "Host") out.push_back(h);
  }
  return out;
}

class FetchersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service_.Start());
    hosts_ = {service_.Address(), service_.Address(), service_.Address()};
    base_ = "http://" + service_.Address();
  }
  FakeService service_{testing::kServiceFixtures};
  ServiceHosts hosts_;
  std::string base_;
};

TEST_F(FetchersTest, CurrentWeatherOfBothCities) {
  CurrentReport r = FetchCurrentWeather(hosts_, "101010100");
  EXPECT_EQ(r.Conditions, testing::BeijingConditions());
  EXPECT_EQ(r.Sun, (SunTimes{"16:51", "07:25"}));
  EXPECT_EQ(AlarmsOf(r.Alarms), testing::BeijingAlarms());

  r = FetchCurrentWeather(hosts_, "101280101");
  EXPECT_EQ(r.Conditions, testing::GuangzhouConditions());
  EXPECT_EQ(r.Sun, (SunTimes{"17:43", "07:02"}));
  EXPECT_EQ(AlarmsOf(r.Alarms), testing::GuangzhouAlarms());
}

TEST_F(FetchersTest, ForecastsOfBothCities) {
  EXPECT_EQ(DaysOf(FetchSevenDayForecast(hosts_, "101010100")), testing::BeijingSevenDays());
  EXPECT_EQ(DaysOf(FetchSevenDayForecast(hosts_, "101280101")), testing::GuangzhouSevenDays());
  EXPECT_EQ(DaysOf(FetchFifteenDayForecast(hosts_, "101010100")), testing::BeijingFifteenDays());
  EXPECT_EQ(DaysOf(FetchFifteenDayForecast(hosts_, "101280101")), testing::GuangzhouFifteenDays());
}

TEST_F(FetchersTest, SearchesOfBothCities) {
  EXPECT_EQ(SearchCities(hosts_, "北京"), testing::BeijingMatches());
  EXPECT_EQ(SearchCities(hosts_, "广州"), testing::GuangzhouMatches());
  EXPECT_EQ(SearchCities(hosts_, "上海"), std::vector<CityMatch>{});  // no recording: 404 page
}

TEST_F(FetchersTest, CurrentWeatherAsksForThreeDocumentsInOrderWithTheDefaultBlock) {
  FetchCurrentWeather(hosts_, "101010100");
  const std::vector<RecordedRequest> got = service_.Requests();
  ASSERT_EQ(got.size(), 3u);
  const std::string targets[] = {"/sk_2d/101010100.html?_=1654711548369", "/weather1d/101010100.shtml",
                                 "/dingzhi/101010100.html?_=1654711548382"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(targets[i]);
    EXPECT_EQ(got[i].method, "GET");
    EXPECT_EQ(got[i].target, targets[i]);
    EXPECT_EQ(ProgramHeaders(got[i]), DefaultBlock(base_ + targets[i]));
  }
}

TEST_F(FetchersTest, SevenDayPageCarriesOnlyItsOwnUserAgent) {
  FetchSevenDayForecast(hosts_, "101010100");
  const std::vector<RecordedRequest> got = service_.Requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "GET");
  EXPECT_EQ(got[0].target, "/weather/101010100.shtml");
  EXPECT_EQ(ProgramHeaders(got[0]), (Headers{{"User-Agent", kSevenDayUserAgent}}));
}

TEST_F(FetchersTest, FifteenDayPageAndSearchCarryTheDefaultBlock) {
  FetchFifteenDayForecast(hosts_, "101280101");
  SearchCities(hosts_, "北京");
  SearchCities(hosts_, "New York");
  const std::vector<RecordedRequest> got = service_.Requests();
  ASSERT_EQ(got.size(), 3u);
  const std::string targets[] = {
      "/weather15d/101280101.shtml",
      "/search?cityname=%E5%8C%97%E4%BA%AC&callback=success_jsonpCallback&_=1654784452381",
      "/search?cityname=New%20York&callback=success_jsonpCallback&_=1654784452381"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(targets[i]);
    EXPECT_EQ(got[i].method, "GET");
    EXPECT_EQ(got[i].target, targets[i]);
    EXPECT_EQ(ProgramHeaders(got[i]), DefaultBlock(base_ + targets[i]));
  }
}

TEST_F(FetchersTest, ARefusedCityCodeMakesNoRequestAtAll) {
  // Each would otherwise reach another path or query on the same host, or a document that does exist.
  const std::string refused[] = {"",         "../../x", "a?b#c",        "%2e",      " 101",
                                 "101\n",    "１０１",   "101010100/..", "101010100?", "0123456789abcdefg",
                                 "../sk_2d/101010100"};
  for (const std::string& code : refused) {
    SCOPED_TRACE(code);
    const CurrentReport r = FetchCurrentWeather(hosts_, code);
    EXPECT_TRUE(r.Conditions.AllEmpty());
    EXPECT_EQ(r.Sun, SunTimes{});
    EXPECT_EQ(r.Alarms.size(), 0u);
    EXPECT_EQ(r.Alarms.Detail.size(), 0u);
    EXPECT_EQ(FetchSevenDayForecast(hosts_, code).size(), 0u);
    EXPECT_EQ(FetchFifteenDayForecast(hosts_, code).size(), 0u);
  }
  EXPECT_EQ(service_.RequestCount(), 0u);
  // The same service still answers a valid code.
  EXPECT_EQ(FetchCurrentWeather(hosts_, "101010100").Conditions, testing::BeijingConditions());
  EXPECT_EQ(service_.RequestCount(), 3u);
}

TEST_F(FetchersTest, SearchLeavesOutPlacesWhoseCodeIsRefused) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("nubivex-fetchers-search-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "search");
  std::ofstream(root / "search" / "hostile.txt", std::ios::binary)
      << R"(success_jsonpCallback([{"ref":"../../x~a~b~c~d~e"},{"ref":"a?b#c~a~b~c~d~e"},)"
      << R"({"ref":"101280101~a~广州~c~广东~广州"},{"ref":"~a~b~c~d~e"},{"ref":"１０１~a~b~c~d~e"},)"
      << R"({"ref":"%2e%2e~a~b~c~d~e"},{"ref":"101\n~a~b~c~d~e"},{"ref":"10101010018B~a~b~c~d~e"}]))";
  FakeService hostile(root);
  ASSERT_TRUE(hostile.Start());
  const ServiceHosts hosts{hostile.Address(), hostile.Address(), hostile.Address()};
  EXPECT_EQ(SearchCities(hosts, "hostile"),
            (std::vector<CityMatch>{{"广州-广东-广州", "101280101"}, {"e-d-b", "10101010018B"}}));
  EXPECT_EQ(hostile.RequestCount(), 1u);
  hostile.Stop();
  std::filesystem::remove_all(root);
}

TEST_F(FetchersTest, UnknownCityGivesEmptyRecords) {
  const CurrentReport r = FetchCurrentWeather(hosts_, "999999999");
  EXPECT_TRUE(r.Conditions.AllEmpty());
  EXPECT_EQ(r.Sun, SunTimes{});
  EXPECT_EQ(r.Alarms.size(), 0u);
  EXPECT_EQ(FetchSevenDayForecast(hosts_, "999999999").size(), 0u);
  EXPECT_EQ(FetchFifteenDayForecast(hosts_, "999999999").size(), 0u);
}

// Every way a download can go wrong, on every document: the part fed by that document comes back empty and
// the others are untouched.
const char* const kFailures[] = {"status:500", "status:404", "html", "truncate", "cut", "oversize", "empty", "close"};

TEST_F(FetchersTest, FailingDocumentEmptiesOnlyItsPartOfTheCurrentReport) {
  for (const char* mode : kFailures) {
    SCOPED_TRACE(mode);
    service_.ClearMisbehaviour();
    ASSERT_TRUE(service_.Misbehave("/sk_2d/101010100.html", mode));
    CurrentReport r = FetchCurrentWeather(hosts_, "101010100");
    EXPECT_TRUE(r.Conditions.AllEmpty());
    EXPECT_EQ(r.Sun, (SunTimes{"16:51", "07:25"}));
    EXPECT_EQ(AlarmsOf(r.Alarms), testing::BeijingAlarms());

    service_.ClearMisbehaviour();
    ASSERT_TRUE(service_.Misbehave("/weather1d/101010100.shtml", mode));
    r = FetchCurrentWeather(hosts_, "101010100");
    EXPECT_EQ(r.Conditions, testing::BeijingConditions());
    EXPECT_EQ(r.Sun, SunTimes{});
    EXPECT_EQ(AlarmsOf(r.Alarms), testing::BeijingAlarms());

    service_.ClearMisbehaviour();
    ASSERT_TRUE(service_.Misbehave("/dingzhi/101280101.html", mode));
    r = FetchCurrentWeather(hosts_, "101280101");
    EXPECT_EQ(r.Conditions, testing::GuangzhouConditions());
    EXPECT_EQ(r.Sun, (SunTimes{"17:43", "07:02"}));
    EXPECT_EQ(r.Alarms.size(), 0u);
    EXPECT_EQ(r.Alarms.Detail.size(), 0u);
    EXPECT_EQ(r.Alarms.Kind.size(), 0u);
  }
}

TEST_F(FetchersTest, FailingForecastOrSearchGivesNothing) {
  for (const char* mode : kFailures) {
    SCOPED_TRACE(mode);
    service_.ClearMisbehaviour();
    ASSERT_TRUE(service_.Misbehave("/weather/*", mode));
    ASSERT_TRUE(service_.Misbehave("/weather15d/*", mode));
    ASSERT_TRUE(service_.Misbehave("/search", mode));
    EXPECT_EQ(DaysOf(FetchSevenDayForecast(hosts_, "101010100")), std::vector<testing::Day>{});
    EXPECT_EQ(DaysOf(FetchFifteenDayForecast(hosts_, "101280101")), std::vector<testing::Day>{});
    EXPECT_EQ(SearchCities(hosts_, "北京"), std::vector<CityMatch>{});
  }
}

TEST_F(FetchersTest, ASlowAnswerIsStillUsed) {
  ASSERT_TRUE(service_.Misbehave("/weather15d/101010100.shtml", "delay:300"));
  EXPECT_EQ(DaysOf(FetchFifteenDayForecast(hosts_, "101010100")), testing::BeijingFifteenDays());
}

TEST_F(FetchersTest, AStalledServerGivesUpWithinTheTimeOut) {
  ASSERT_TRUE(service_.Misbehave("/weather/101010100.shtml", "delay:120000"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FetchSevenDayForecast(hosts_, "101010100").size(), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));  // 15 s time-out, generous
}

TEST_F(FetchersTest, NoServerAtAllGivesEmptyRecords) {
  const int port = service_.Port();
  service_.Stop();
  const std::string gone = "127.0.0.1:" + std::to_string(port);
  const ServiceHosts hosts{gone, gone, gone};
  const CurrentReport r = FetchCurrentWeather(hosts, "101010100");
  EXPECT_TRUE(r.Conditions.AllEmpty());
  EXPECT_EQ(r.Sun, SunTimes{});
  EXPECT_EQ(r.Alarms.size(), 0u);
  EXPECT_EQ(SearchCities(hosts, "北京").size(), 0u);
}

TEST_F(FetchersTest, SeveralWorkersAtOnce) {
  constexpr int kWorkers = 6;
  std::vector<std::thread> workers;
  std::vector<int> good(kWorkers, 0);
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int round = 0; round < 3; ++round) {
        const bool beijing = (w + round) % 2 == 0;
        const CurrentReport r = FetchCurrentWeather(hosts_, beijing ? "101010100" : "101280101");
        const ForecastTable week = FetchSevenDayForecast(hosts_, beijing ? "101010100" : "101280101");
        const std::vector<CityMatch> found = SearchCities(hosts_, beijing ? "北京" : "广州");
        if (r.Conditions == (beijing ? testing::BeijingConditions() : testing::GuangzhouConditions()) &&
            DaysOf(week) == (beijing ? testing::BeijingSevenDays() : testing::GuangzhouSevenDays()) &&
            found == (beijing ? testing::BeijingMatches() : testing::GuangzhouMatches())) {
          ++good[w];
        }
      }
    });
  }
  for (std::thread& t : workers) t.join();
  for (int w = 0; w < kWorkers; ++w) EXPECT_EQ(good[w], 3) << "worker " << w;
}

}  // namespace
}  // namespace nubivex
