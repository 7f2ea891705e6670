#include "weather/fetchers.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <utility>

#include "text/text.h"

namespace nubivex {

namespace {

struct Download {
  std::string text;  // valid UTF-8; empty unless an answer with a 2xx status came
  DocumentResult result;
};

// The default header block (Referer = the URL itself) goes with every request that names no header. A
// DocumentResult of kNone here only means a 2xx answer came; whether it holds the document is the caller's
// to judge (Judge).
Download Get(const std::string& url, const FetchOptions& limits, const std::string& extraHeaders = {}) {
  Download d;
  // The address builders give no address for a refused city code; there is then nothing to ask.
  if (url.empty()) return d;
  HttpOptions options;
  options.extraHeaders = extraHeaders;
  options.timeoutSeconds = limits.TimeoutSeconds;
  // A longer stall limit than the default must not be cut short by the default deadline.
  if (limits.TimeoutSeconds > 0) options.deadlineSeconds = std::max(kDefaultDeadlineSeconds, 2 * limits.TimeoutSeconds);
  std::string body = HttpRequest(url, options);
  if (options.failure != HttpFailure::kNone) {
    d.result = DocumentResult::NoAnswer(options.failure);
  } else if (options.status < 200 || options.status > 299) {
    // An error page is no document: it is not parsed, so nothing of it can pass for data.
    d.result = DocumentResult::HttpError(options.status);
  } else {
    d.result = DocumentResult::Ok();
    d.result.Status = options.status;
    d.text = ToValidUtf8(body);
  }
  return d;
}

// A 2xx answer that gave nothing usable is an unusable answer; its record is emptied.
template <typename Record>
Record Judge(Download& d, Record parsed, bool usable, DocumentResult* result) {
  if (d.result.Fetched() && !usable) d.result = {FetchFailure::kUnusableAnswer, HttpFailure::kNone, d.result.Status};
  if (result) *result = d.result;
  return d.result.Fetched() ? std::move(parsed) : Record{};
}

// Runs `job` on a thread of its own; when no thread can be had, runs it here (the refresh is then slower, never
// lost).
template <typename Job>
std::future<void> Spawn(Job& job) {
  try {
    return std::async(std::launch::async, [&job] { job(); });
  } catch (const std::system_error&) {
    job();
    return {};
  }
}

}  // namespace

std::string FailureReason(const DocumentResult& r) {
  switch (r.Failure) {
    case FetchFailure::kNone: return "fetched";
    case FetchFailure::kNotAsked: return "not asked (invalid city code)";
    case FetchFailure::kTransport: return HttpFailureText(r.Transport);
    case FetchFailure::kHttpStatus: return "the service answered HTTP " + std::to_string(r.Status);
    case FetchFailure::kUnusableAnswer: return "the answer holds no usable data";
  }
  return "unknown failure";
}

RefreshOutcome OutcomeOf(const DocumentResult& conditions, const DocumentResult& sun, const DocumentResult& alarms) {
  const int fetched = int{conditions.Fetched()} + int{sun.Fetched()} + int{alarms.Fetched()};
  return fetched == 3 ? RefreshOutcome::kComplete : fetched == 0 ? RefreshOutcome::kFailed : RefreshOutcome::kPartial;
}

RefreshOutcome OutcomeOf(const CurrentReport& r) { return OutcomeOf(r.ConditionsResult, r.SunResult, r.AlarmsResult); }

DocumentResult MainFailure(const CurrentReport& r) {
  for (const DocumentResult* d : {&r.ConditionsResult, &r.AlarmsResult, &r.SunResult}) {
    if (!d->Fetched()) return *d;
  }
  return DocumentResult::Ok();
}

CurrentReport FetchCurrentWeather(const ServiceHosts& hosts, const std::string& cityCode,
                                  const FetchOptions& options) {
  CurrentReport report;
  if (!IsValidCityCode(cityCode)) return report;

  auto live = [&] {
    Download d = Get(LiveConditionsUrl(hosts, cityCode), options);
    CurrentConditions c = d.result.Fetched() ? ParseCurrentConditions(d.text) : CurrentConditions{};
    // Not one of the fourteen fields: not the live-conditions object (not JSON, an error page, nothing).
    const bool usable = !c.AllEmpty();
    report.Conditions = Judge(d, std::move(c), usable, &report.ConditionsResult);
  };
  auto day = [&] {
    Download d = Get(DayPageUrl(hosts, cityCode), options);
    SunTimes s = d.result.Fetched() ? ParseSunTimes(d.text) : SunTimes{};
    const bool usable = !s.Sunset.empty() || !s.Sunrise.empty();
    report.Sun = Judge(d, std::move(s), usable, &report.SunResult);
  };
  auto alarm = [&] {
    Download d = Get(AlarmFileUrl(hosts, cityCode), options);
    bool wellFormed = false;
    AlarmTable a = d.result.Fetched() ? ParseAlarms(d.text, &wellFormed) : AlarmTable{};
    report.Alarms = Judge(d, std::move(a), wellFormed, &report.AlarmsResult);
  };
  // Each job writes only its own members of the report; the futures are waited for before it is read.
  std::future<void> first = Spawn(live);
  std::future<void> second = Spawn(day);
  alarm();
  if (first.valid()) first.wait();
  if (second.valid()) second.wait();
  return report;
}

ForecastTable FetchSevenDayForecast(const ServiceHosts& hosts, const std::string& cityCode, DocumentResult* result,
                                    const FetchOptions& options) {
  if (!IsValidCityCode(cityCode)) {
    if (result) *result = DocumentResult{};
    return {};
  }
  // This page is asked for as a current browser would; its one header line replaces the whole default block.
  Download d = Get(SevenDayPageUrl(hosts, cityCode), options, kSevenDayUserAgentLine);
  ForecastTable days = d.result.Fetched() ? ParseSevenDayForecast(d.text) : ForecastTable{};
  const bool usable = days.size() > 0;
  return Judge(d, std::move(days), usable, result);
}

ForecastTable FetchFifteenDayForecast(const ServiceHosts& hosts, const std::string& cityCode, DocumentResult* result,
                                      const FetchOptions& options) {
  if (!IsValidCityCode(cityCode)) {
    if (result) *result = DocumentResult{};
    return {};
  }
  Download d = Get(FifteenDayPageUrl(hosts, cityCode), options);
  ForecastTable days = d.result.Fetched() ? ParseFifteenDayForecast(d.text) : ForecastTable{};
  const bool usable = days.size() > 0;
  return Judge(d, std::move(days), usable, result);
}

std::vector<CityMatch> SearchCities(const ServiceHosts& hosts, const std::string& words, DocumentResult* result,
                                    const FetchOptions& options) {
  Download d = Get(CitySearchUrl(hosts, words), options);
  bool wellFormed = false;
  std::vector<CityMatch> found = d.result.Fetched() ? ParseCitySearch(d.text, &wellFormed) : std::vector<CityMatch>{};
  return Judge(d, std::move(found), wellFormed, result);
}

}  // namespace nubivex
