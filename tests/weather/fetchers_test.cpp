// The fetchers against the fake service serving the recorded responses: the records they build, the requests
// they send (paths, queries, exact header lines) and what every kind of failure leaves behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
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

// User-Agent of the default header block, which the current-weather documents, the fifteen-day
// page and the search all send. It is compared byte for byte, so any change to this string must
// match a change in the fetchers.
constexpr const char* kDefaultUserAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; 2Pac; .NET CLR 2.0.50727; .NET CLR 3.0.04506.648; .NET "
    "CLR 3.5.21022)";
// The seven-day page sends this User-Agent and no other header, as
// SevenDayPageCarriesOnlyItsOwnUserAgent checks.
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
  // Keeps the recorded order, so a header sent twice or out of order still fails the comparison
  // with DefaultBlock.
  Headers out;
  for (const auto& h : r.headers) {
    if (h.first != "Host") out.push_back(h);
  }
  return out;
}

// Each test gets its own FakeService serving testing::kServiceFixtures. Every request therefore
// lands in one request log, and Requests() and RequestCount() see only that test's traffic.
class FetchersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp ends the test before its body runs, so no test runs against a
    // service that did not start.
    ASSERT_TRUE(service_.Start());
    // All three host slots name the same service. Requests for every document reach one server and
    // one request log.
    hosts_ = {service_.Address(), service_.Address(), service_.Address()};
    // Used only to build the expected Referer URLs.
    base_ = "http://" + service_.Address();
  }
  // Built with the fixture before SetUp runs. Tests that need other recordings start a second
  // FakeService on their own root.
  FakeService service_{testing::kServiceFixtures};
  ServiceHosts hosts_;
  std::string base_;
};

TEST_F(FetchersTest, CurrentWeatherOfBothCities) {
  // A city code is used for all three documents. The same report checks conditions, sun times and
  // alarms together.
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

// The three are asked for at the same time, so they may arrive in any order.
TEST_F(FetchersTest, CurrentWeatherAsksForThreeDocumentsWithTheDefaultBlock) {
  // The report is discarded: only the requests the call left in the log matter here.
  FetchCurrentWeather(hosts_, "101010100");
  std::vector<RecordedRequest> got = service_.Requests();
  ASSERT_EQ(got.size(), 3u);
  const std::vector<std::string> order = {"/sk_2d/", "/weather1d/", "/dingzhi/"};
  // Position of the first expected prefix the target starts with, since rfind(prefix, 0) == 0 is a
  // starts-with test. A target matching none ranks order.size() and sorts last, where the exact
  // target check then fails. For example, "/weather1d/101010100.shtml" ranks 1.
  auto rank = [&](const RecordedRequest& r) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (r.target.rfind(order[i], 0) == 0) return i;
    }
    return order.size();
  };
  // Sorting by rank gives a fixed order whatever order the concurrent requests arrived in. The
  // ranks are distinct because the size check allows three requests, one per prefix.
  std::sort(got.begin(), got.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
  // The "_=" query values are fixed strings, so the fetchers must send exactly these values and
  // not, for example, the current time.
  const std::string targets[] = {"/sk_2d/101010100.html?_=1654711548369", "/weather1d/101010100.shtml",
                                 "/dingzhi/101010100.html?_=1654711548382"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(targets[i]);
    EXPECT_EQ(got[i].method, "GET");
    EXPECT_EQ(got[i].target, targets[i]);
    // The Referer must equal the absolute URL of this same request, host included.
    EXPECT_EQ(ProgramHeaders(got[i]), DefaultBlock(base_ + targets[i]));
  }
}

TEST_F(FetchersTest, SevenDayPageCarriesOnlyItsOwnUserAgent) {
  FetchSevenDayForecast(hosts_, "101010100");
  // A single request shows the seven-day forecast needs one document and makes no retry.
  const std::vector<RecordedRequest> got = service_.Requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "GET");
  EXPECT_EQ(got[0].target, "/weather/101010100.shtml");
  // Only one header: no Referer, Accept, Accept-Language or Content-Type, unlike the default
  // block.
  EXPECT_EQ(ProgramHeaders(got[0]), (Headers{{"User-Agent", kSevenDayUserAgent}}));
}

TEST_F(FetchersTest, FifteenDayPageAndSearchCarryTheDefaultBlock) {
  // These calls run one after another, so the log is already in call order and needs no sorting,
  // unlike the current-weather test.
  FetchFifteenDayForecast(hosts_, "101280101");
  SearchCities(hosts_, "北京");
  SearchCities(hosts_, "New York");
  const std::vector<RecordedRequest> got = service_.Requests();
  ASSERT_EQ(got.size(), 3u);
  // The search query carries the city name percent-encoded byte by byte, a space as %20 and not
  // '+'. The callback name and the "_" value are fixed.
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
  // Every code is tried on all three city-code fetchers. Together with the zero request count
  // below, this shows that each fetcher refuses the code before connecting.
  for (const std::string& code : refused) {
    SCOPED_TRACE(code);
    const CurrentReport r = FetchCurrentWeather(hosts_, code);
    // Both the alarm count and the Detail column are checked, so alarm fields filled with no rows
    // added would also fail.
    EXPECT_TRUE(r.Conditions.AllEmpty());
    EXPECT_EQ(r.Sun, SunTimes{});
    EXPECT_EQ(r.Alarms.size(), 0u);
    EXPECT_EQ(r.Alarms.Detail.size(), 0u);
    EXPECT_EQ(FetchSevenDayForecast(hosts_, code).size(), 0u);
    EXPECT_EQ(FetchFifteenDayForecast(hosts_, code).size(), 0u);
  }
  // Zero requests after all 33 calls proves that no fetcher sent a refused code.
  EXPECT_EQ(service_.RequestCount(), 0u);
  // The same service still answers a valid code.
  EXPECT_EQ(FetchCurrentWeather(hosts_, "101010100").Conditions, testing::BeijingConditions());
  // Three requests, one per current-weather document: refusing the earlier codes left the fetcher
  // working.
  EXPECT_EQ(service_.RequestCount(), 3u);
}

TEST_F(FetchersTest, SearchLeavesOutPlacesWhoseCodeIsRefused) {
  // The process id keeps concurrent test runs from sharing a directory. remove_all clears anything
  // left by an earlier run before the recording is written.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("nubivex-fetchers-search-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "search");
  // The temporary stream is flushed and closed at the end of this statement, before the service is
  // started. Of the eight refs, each with six '~'-separated fields, only the two that pass the
  // code check are expected back.
  std::ofstream(root / "search" / "hostile.txt", std::ios::binary)
      << R"(success_jsonpCallback([{"ref":"../../x~a~b~c~d~e"},{"ref":"a?b#c~a~b~c~d~e"},)"
      << R"({"ref":"101280101~a~广州~c~广东~广州"},{"ref":"~a~b~c~d~e"},{"ref":"１０１~a~b~c~d~e"},)"
      << R"({"ref":"%2e%2e~a~b~c~d~e"},{"ref":"101\n~a~b~c~d~e"},{"ref":"10101010018B~a~b~c~d~e"}]))";
  // A second service serving only the hostile recording. The fixture's own service stays running
  // and unused.
  FakeService hostile(root);
  ASSERT_TRUE(hostile.Start());
  const ServiceHosts hosts{hostile.Address(), hostile.Address(), hostile.Address()};
  EXPECT_EQ(SearchCities(hosts, "hostile"),
            (std::vector<CityMatch>{{"广州-广东-广州", "101280101"}, {"e-d-b", "10101010018B"}}));
  // One request: entries with refused codes are dropped from the list and cause no further
  // requests.
  EXPECT_EQ(hostile.RequestCount(), 1u);
  // The service is stopped before its files are removed.
  hostile.Stop();
  std::filesystem::remove_all(root);
}

TEST_F(FetchersTest, UnknownCityGivesEmptyRecords) {
  // A well-formed code with no recording behind it. The result is empty records, not a refusal.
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

// For each failure mode, three runs each break one document. This maps sk_2d to the conditions,
// weather1d to the sun times and dingzhi to the alarms, and checks that the other two parts are
// still filled.
TEST_F(FetchersTest, FailingDocumentEmptiesOnlyItsPartOfTheCurrentReport) {
  for (const char* mode : kFailures) {
    SCOPED_TRACE(mode);
    // Cleared first so that the mode from the previous run or document does not carry over.
    service_.ClearMisbehaviour();
    // ASSERT, not EXPECT: if the service does not take the mode, the checks below would test
    // nothing.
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
    // The alarm case uses Guangzhou. Besides the count, the Detail and Kind columns must be empty
    // too.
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
    // Patterns ending in '*' cover every city on the page. "/search" has no star yet is expected
    // to catch the search request with its query string.
    ASSERT_TRUE(service_.Misbehave("/weather/*", mode));
    ASSERT_TRUE(service_.Misbehave("/weather15d/*", mode));
    ASSERT_TRUE(service_.Misbehave("/search", mode));
    EXPECT_EQ(DaysOf(FetchSevenDayForecast(hosts_, "101010100")), std::vector<testing::Day>{});
    EXPECT_EQ(DaysOf(FetchFifteenDayForecast(hosts_, "101280101")), std::vector<testing::Day>{});
    EXPECT_EQ(SearchCities(hosts_, "北京"), std::vector<CityMatch>{});
  }
}

TEST_F(FetchersTest, ASlowAnswerIsStillUsed) {
  // The delay is far below the time-out, so the slow answer must still be parsed and used.
  ASSERT_TRUE(service_.Misbehave("/weather15d/101010100.shtml", "delay:300"));
  EXPECT_EQ(DaysOf(FetchFifteenDayForecast(hosts_, "101010100")), testing::BeijingFifteenDays());
}

TEST_F(FetchersTest, AStalledServerGivesUpWithinTheTimeOut) {
  // This delay is far above the fetcher's time-out, so the call must give up and return nothing.
  ASSERT_TRUE(service_.Misbehave("/weather/101010100.shtml", "delay:120000"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FetchSevenDayForecast(hosts_, "101010100").size(), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));  // 15 s time-out, generous
}

TEST_F(FetchersTest, NoServerAtAllGivesEmptyRecords) {
  // The port is read before Stop. Nothing listens on it afterwards, so every connection attempt
  // fails.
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
  // Six threads share hosts_ and one service while they fetch.
  constexpr int kWorkers = 6;
  std::vector<std::thread> workers;
  // Each worker writes only its own slot, and the slots are read after every join, so the counters
  // need no lock.
  std::vector<int> good(kWorkers, 0);
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int round = 0; round < 3; ++round) {
        // Alternates the city by worker and round: worker 0 asks Beijing, Guangzhou, Beijing and
        // worker 1 the reverse, so both cities are in flight at once.
        const bool beijing = (w + round) % 2 == 0;
        const CurrentReport r = FetchCurrentWeather(hosts_, beijing ? "101010100" : "101280101");
        const ForecastTable week = FetchSevenDayForecast(hosts_, beijing ? "101010100" : "101280101");
        const std::vector<CityMatch> found = SearchCities(hosts_, beijing ? "北京" : "广州");
        // A round counts only if the current report, the seven-day forecast and the search all
        // match one city. Mixing answers between threads would fail it.
        if (r.Conditions == (beijing ? testing::BeijingConditions() : testing::GuangzhouConditions()) &&
            DaysOf(week) == (beijing ? testing::BeijingSevenDays() : testing::GuangzhouSevenDays()) &&
            found == (beijing ? testing::BeijingMatches() : testing::GuangzhouMatches())) {
          ++good[w];
        }
      }
    });
  }
  for (std::thread& t : workers) t.join();
  // Every worker must have three good rounds out of three.
  for (int w = 0; w < kWorkers; ++w) EXPECT_EQ(good[w], 3) << "worker " << w;
}

}  // namespace
}  // namespace nubivex

namespace nubivex {
namespace {

// How each way of failing ends a document: the cause a person will be told.
struct FailureCase {
  const char* mode;
  DocumentResult result;
};

// Maps each misbehaviour to the result a failing document must carry. HTTP status errors keep
// their code. A complete but unusable body ("html", "empty") is Unusable. A body over the size
// limit or cut short or closed is NoAnswer with its HttpFailure. "truncate" is checked separately.
// "status:503" appears only here, not in kFailures.
const FailureCase kFailureResults[] = {
    {"status:500", DocumentResult::HttpError(500)},
    {"status:404", DocumentResult::HttpError(404)},
    {"status:503", DocumentResult::HttpError(503)},
    {"html", DocumentResult::Unusable()},
    {"empty", DocumentResult::Unusable()},
    {"oversize", DocumentResult::NoAnswer(HttpFailure::kTooLarge)},
    {"cut", DocumentResult::NoAnswer(HttpFailure::kUnusable)},
    {"close", DocumentResult::NoAnswer(HttpFailure::kUnusable)},
};

// Same fixture, under its own suite name.
class FetchOutcomeTest : public FetchersTest {};

// Eight modes times three documents gives 24 runs, each breaking exactly one document.
TEST_F(FetchOutcomeTest, EachDocumentEndsWithItsOwnResult) {
  const std::string docs[] = {"/sk_2d/101010100.html", "/weather1d/101010100.shtml", "/dingzhi/101010100.html"};
  for (const FailureCase& c : kFailureResults) {
    for (int failing = 0; failing < 3; ++failing) {
      SCOPED_TRACE(std::string(c.mode) + " on " + docs[failing]);
      service_.ClearMisbehaviour();
      ASSERT_TRUE(service_.Misbehave(docs[failing], c.mode));
      const CurrentReport r = FetchCurrentWeather(hosts_, "101010100");
      // Listed in the same order as docs: sk_2d feeds ConditionsResult, weather1d SunResult and
      // dingzhi AlarmsResult.
      const DocumentResult* results[] = {&r.ConditionsResult, &r.SunResult, &r.AlarmsResult};
      for (int i = 0; i < 3; ++i) {
        if (i == failing) {
          EXPECT_EQ(*results[i], c.result) << FailureReason(*results[i]);
        } else {
          EXPECT_TRUE(results[i]->Fetched()) << docs[i] << ": " << FailureReason(*results[i]);
        }
      }
      // One failed document out of three is always partial. MainFailure must then be the result of
      // the one that failed.
      EXPECT_EQ(OutcomeOf(r), RefreshOutcome::kPartial);
      EXPECT_EQ(MainFailure(r), c.result);
    }
  }
}

TEST_F(FetchOutcomeTest, HalfALiveOrAlarmDocumentIsUnusable) {
  // The weather1d page is left out: only the live and alarm documents are expected to turn
  // Unusable when truncated.
  for (const std::string doc : {"/sk_2d/101010100.html", "/dingzhi/101010100.html"}) {
    SCOPED_TRACE(doc);
    service_.ClearMisbehaviour();
    ASSERT_TRUE(service_.Misbehave(doc, "truncate"));
    const CurrentReport r = FetchCurrentWeather(hosts_, "101010100");
    EXPECT_EQ(MainFailure(r), DocumentResult::Unusable());
    // The untouched day page must still count as fetched.
    EXPECT_TRUE(r.SunResult.Fetched());
  }
}

TEST_F(FetchOutcomeTest, AllFetchedIsComplete) {
  const CurrentReport r = FetchCurrentWeather(hosts_, "101280101");
  EXPECT_EQ(OutcomeOf(r), RefreshOutcome::kComplete);
  EXPECT_EQ(MainFailure(r), DocumentResult::Ok());
  // A fully fetched report carries FetchFailure::kNone and HTTP 200 on every document.
  for (const DocumentResult* d : {&r.ConditionsResult, &r.SunResult, &r.AlarmsResult}) {
    EXPECT_EQ(d->Failure, FetchFailure::kNone);
    EXPECT_EQ(d->Status, 200);
  }
}

TEST_F(FetchOutcomeTest, AnAlarmDocumentWithoutAlarmsIsFetchedWithNone) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("nubivex-fetchers-calm-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  // Copies the whole fixture tree, then overwrites only the Beijing alarm document with one whose
  // "w" array is empty.
  std::filesystem::copy(testing::kServiceFixtures, root, std::filesystem::copy_options::recursive);
  std::ofstream(root / "data" / "dingzhi" / "101010100.html", std::ios::binary | std::ios::trunc)
      << R"(var cityDZ101010100 ={"weatherinfo":{"city":"101010100"}};var alarmDZ101010100 ={"w":[]})";
  FakeService calm(root);
  ASSERT_TRUE(calm.Start());
  const ServiceHosts hosts{calm.Address(), calm.Address(), calm.Address()};
  const CurrentReport r = FetchCurrentWeather(hosts, "101010100");
  // An alarm document holding no alarms still counts as fetched, so the outcome is complete and
  // not partial.
  EXPECT_EQ(OutcomeOf(r), RefreshOutcome::kComplete);
  EXPECT_TRUE(r.AlarmsResult.Fetched());
  EXPECT_EQ(r.Alarms.size(), 0u);
  calm.Stop();
  std::filesystem::remove_all(root);
}

TEST_F(FetchOutcomeTest, NoServerAtAllFailsEveryDocumentWithConnect) {
  const int port = service_.Port();
  service_.Stop();
  const std::string gone = "127.0.0.1:" + std::to_string(port);
  const ServiceHosts hosts{gone, gone, gone};
  const CurrentReport r = FetchCurrentWeather(hosts, "101010100");
  EXPECT_EQ(OutcomeOf(r), RefreshOutcome::kFailed);
  for (const DocumentResult* d : {&r.ConditionsResult, &r.SunResult, &r.AlarmsResult}) {
    EXPECT_EQ(*d, DocumentResult::NoAnswer(HttpFailure::kConnect));
  }
  // Reused across the three calls below: each call overwrites it, so every check sees that call's
  // own result.
  DocumentResult result;
  EXPECT_EQ(SearchCities(hosts, "北京", &result).size(), 0u);
  EXPECT_EQ(result, DocumentResult::NoAnswer(HttpFailure::kConnect));
  EXPECT_EQ(FetchSevenDayForecast(hosts, "101010100", &result).size(), 0u);
  EXPECT_EQ(result, DocumentResult::NoAnswer(HttpFailure::kConnect));
  EXPECT_EQ(FetchFifteenDayForecast(hosts, "101010100", &result).size(), 0u);
  EXPECT_EQ(result, DocumentResult::NoAnswer(HttpFailure::kConnect));
}

// A code the fetchers refuse never reaches the service. Its documents carry kNotAsked and the
// refresh counts as failed.
TEST_F(FetchOutcomeTest, ARefusedCityCodeIsNotAsked) {
  const CurrentReport r = FetchCurrentWeather(hosts_, "../x");
  EXPECT_EQ(OutcomeOf(r), RefreshOutcome::kFailed);
  EXPECT_EQ(r.ConditionsResult.Failure, FetchFailure::kNotAsked);
  // Preset to Ok, so that finding kNotAsked afterwards proves the fetcher wrote the result.
  DocumentResult result = DocumentResult::Ok();
  FetchSevenDayForecast(hosts_, "../x", &result);
  EXPECT_EQ(result.Failure, FetchFailure::kNotAsked);
  result = DocumentResult::Ok();
  // The empty code is refused like a malformed one.
  FetchFifteenDayForecast(hosts_, "", &result);
  EXPECT_EQ(result.Failure, FetchFailure::kNotAsked);
  EXPECT_EQ(service_.RequestCount(), 0u);
}

// Tells three cases apart: a search that found places, a fetched empty list, and no answer at all,
// each with its own DocumentResult.
TEST_F(FetchOutcomeTest, SearchTellsNoPlaceFromNoAnswer) {
  DocumentResult result;
  EXPECT_EQ(SearchCities(hosts_, "北京", &result), testing::BeijingMatches());
  EXPECT_TRUE(result.Fetched());
  EXPECT_TRUE(SearchCities(hosts_, "New York", &result).empty());
  EXPECT_TRUE(result.Fetched());  // a well-formed empty list: no place found
  EXPECT_TRUE(SearchCities(hosts_, "上海", &result).empty());
  EXPECT_EQ(result, DocumentResult::HttpError(404));  // no recording: the service's error page
  for (const FailureCase& c : kFailureResults) {
    SCOPED_TRACE(c.mode);
    service_.ClearMisbehaviour();
    ASSERT_TRUE(service_.Misbehave("/search", c.mode));
    EXPECT_TRUE(SearchCities(hosts_, "北京", &result).empty());
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(FetchOutcomeTest, ForecastsNameTheirFailure) {
  DocumentResult result;
  // With the fixture recordings, the Beijing seven-day page gives 7 rows and the fifteen-day page
  // 8.
  EXPECT_EQ(FetchSevenDayForecast(hosts_, "101010100", &result).size(), 7u);
  EXPECT_TRUE(result.Fetched());
  EXPECT_EQ(FetchFifteenDayForecast(hosts_, "101010100", &result).size(), 8u);
  EXPECT_TRUE(result.Fetched());
  for (const FailureCase& c : kFailureResults) {
    SCOPED_TRACE(c.mode);
    service_.ClearMisbehaviour();
    ASSERT_TRUE(service_.Misbehave("/weather/*", c.mode));
    ASSERT_TRUE(service_.Misbehave("/weather15d/*", c.mode));
    EXPECT_EQ(FetchSevenDayForecast(hosts_, "101010100", &result).size(), 0u);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(FetchFifteenDayForecast(hosts_, "101010100", &result).size(), 0u);
    EXPECT_EQ(result, c.result);
  }
}

// Three stalled documents cost one time-out, not three: they are asked for at the same time.
TEST_F(FetchOutcomeTest, AStalledServiceEndsTheRefreshInAboutOneTimeOut) {
  // All three current-weather documents stall, so the refresh can end only through the time-out
  // given below.
  ASSERT_TRUE(service_.Misbehave("/sk_2d/*", "stall"));
  ASSERT_TRUE(service_.Misbehave("/weather1d/*", "stall"));
  ASSERT_TRUE(service_.Misbehave("/dingzhi/*", "stall"));
  constexpr int kTimeOut = 2;
  const auto start = std::chrono::steady_clock::now();
  // A time-out of 2 passed through FetchOptions instead of the default, so the test runs in
  // seconds.
  const CurrentReport r = FetchCurrentWeather(hosts_, "101010100", FetchOptions{kTimeOut});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(OutcomeOf(r), RefreshOutcome::kFailed);
  for (const DocumentResult* d : {&r.ConditionsResult, &r.SunResult, &r.AlarmsResult}) {
    EXPECT_EQ(*d, DocumentResult::NoAnswer(HttpFailure::kStalled)) << FailureReason(*d);
  }
  // All three requests were sent even though none was answered.
  EXPECT_EQ(service_.RequestCount(), 3u);
  // Asked one after another, the three would need about 6 s. The 4 s bound passes only if they
  // wait at the same time.
  EXPECT_LT(took, std::chrono::seconds(2 * kTimeOut)) << "sanity bound: one time-out, not three";
}

}  // namespace
}  // namespace nubivex
