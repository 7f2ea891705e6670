#pragma once
// Download and parse: one call per job, run on a worker thread. Each returns a finished record and touches no
// shared state and no control, so several may run at once. A document that could not be had gives the empty
// record (empty texts, no alarms, no days) and says why in its DocumentResult, so callers can keep what they
// showed before and tell the user what happened. An invalid city code (IsValidCityCode) gives the empty record
// at once, without any request, and the result kNotAsked. Nothing throws.
#include <string>
#include <vector>

#include "net/http_request.h"
#include "weather/parsers.h"
#include "weather/service.h"
#include "weather/records.h"

namespace nubivex {

// How one document ended.
enum class FetchFailure {
  kNone,            // fetched: a 2xx answer that held the document (possibly with no alarms, no places)
  kNotAsked,        // no request was made: the city code is not a valid one
  kTransport,       // no answer at all; DocumentResult::Transport says why
  kHttpStatus,      // an answer whose status is outside 200-299; DocumentResult::Status holds it
  kUnusableAnswer,  // a 2xx answer that does not hold the document (an error page, half a document, nothing)
};

struct DocumentResult {
  FetchFailure Failure = FetchFailure::kNotAsked;
  HttpFailure Transport = HttpFailure::kNone;  // meaningful with kTransport
  long Status = 0;                             // the answer's HTTP status; 0 when none came

  bool Fetched() const { return Failure == FetchFailure::kNone; }
  bool operator==(const DocumentResult&) const = default;

  static DocumentResult Ok() { return {FetchFailure::kNone, HttpFailure::kNone, 200}; }
  static DocumentResult NoAnswer(HttpFailure why) { return {FetchFailure::kTransport, why, 0}; }
  static DocumentResult HttpError(long status) { return {FetchFailure::kHttpStatus, HttpFailure::kNone, status}; }
  static DocumentResult Unusable() { return {FetchFailure::kUnusableAnswer, HttpFailure::kNone, 200}; }
};

// A few English words for a terminal message: "could not connect", "HTTP 503", "unusable answer", ...
std::string FailureReason(const DocumentResult& result);

// Limits of every request a fetcher makes.
struct FetchOptions {
  int TimeoutSeconds = 0;  // connect and stall limit; < 1: HttpRequest's default (15 s)
};

struct CurrentReport {
  CurrentConditions Conditions;  // empty unless ConditionsResult is fetched
  SunTimes Sun;                  // empty unless SunResult is fetched
  AlarmTable Alarms;             // zero elements when there are none, or when AlarmsResult is not fetched
  DocumentResult ConditionsResult;
  DocumentResult SunResult;
  DocumentResult AlarmsResult;
};

// The refresh as a whole: every document fetched, some, or none.
enum class RefreshOutcome { kComplete, kPartial, kFailed };
RefreshOutcome OutcomeOf(const DocumentResult& conditions, const DocumentResult& sun, const DocumentResult& alarms);
RefreshOutcome OutcomeOf(const CurrentReport& report);
// The failure to tell the user about: the first failed of the live conditions, the alarms and the day page (in
// the order of their weight to a reader); Ok() when all were fetched.
DocumentResult MainFailure(const CurrentReport& report);

// Live conditions, day page and alarm file, asked for at the same time (one thread each), so a stalled service
// holds the refresh for one time-out, not three. Returns when all three have ended.
CurrentReport FetchCurrentWeather(const ServiceHosts& hosts, const std::string& cityCode,
                                  const FetchOptions& options = {});

// A forecast is fetched when the page lists at least one day; fewer than seven is the caller's to judge.
// `result`, when given, receives how the page's download ended.
ForecastTable FetchSevenDayForecast(const ServiceHosts& hosts, const std::string& cityCode,
                                    DocumentResult* result = nullptr, const FetchOptions& options = {});
ForecastTable FetchFifteenDayForecast(const ServiceHosts& hosts, const std::string& cityCode,
                                      DocumentResult* result = nullptr, const FetchOptions& options = {});
// Places whose code is not a valid city code are left out (see ParseCitySearch). A search answer that is a
// well-formed list is fetched even when it lists no place: "no place found" is then the truth, while a failed
// result means the service could not be asked. An empty `words` is still asked.
std::vector<CityMatch> SearchCities(const ServiceHosts& hosts, const std::string& words,
                                    DocumentResult* result = nullptr, const FetchOptions& options = {});

}  // namespace nubivex
