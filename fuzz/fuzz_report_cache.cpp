// Any bytes as the cache file of the last known weather: reading never crashes, and whatever it accepts is for
// the asked city, has no time from the future, keeps its alarm columns parallel and reads back the same after
// being written again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "weather/report_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::int64_t kNow = 1797060900;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<nubivex::KnownWeather> k = nubivex::ParseReportCache(text, "101010100", kNow);
  if (!k) return 0;
  Check(k->CityCode == "101010100");
  Check(!k->Empty());
  for (const std::int64_t at : {k->ConditionsAt, k->SunAt, k->AlarmsAt}) {
    Check(at >= 0 && at <= kNow + nubivex::kReportCacheClockSlackSeconds);
  }
  const std::size_t n = k->Alarms.Title.size();
  Check(k->Alarms.Detail.size() == n && k->Alarms.Level.size() == n && k->Alarms.Kind.size() == n);
  const std::optional<nubivex::KnownWeather> again =
      nubivex::ParseReportCache(nubivex::ReportCacheText(*k), "101010100", kNow);
  Check(again && *again == *k);
  return 0;
}
