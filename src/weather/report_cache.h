#pragma once
// The last known weather, kept across restarts so that a start without network still shows something true:
// what was fetched, and when. One small JSON file, $XDG_CACHE_HOME/nubivex/current.json (default
// ~/.cache/nubivex/), written atomically (a temporary file in the same folder, then a rename) after every
// refresh that fetched anything, and read once at start.
//
// Reading never fails loudly and never trusts the file: a missing, unreadable, oversized or corrupt file, one
// written for another city, one with a time from the future (the clock was set back: its age is unknown) or one
// with nothing in it gives nothing, and the next write replaces it. A folder that cannot be written only means
// nothing is cached. No Qt; the functions keep no state, so any thread may call them, but one file has one
// writer (the program's UI thread).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "weather/presentation.h"

namespace nubivex {

inline constexpr std::size_t kMaxReportCacheBytes = 1024u * 1024u;
// A time this far ahead of now is still taken (two clocks a little apart); beyond it the file is from the future.
inline constexpr std::int64_t kReportCacheClockSlackSeconds = 300;

// $XDG_CACHE_HOME/nubivex/current.json or ~/.cache/nubivex/current.json; empty when no home is known.
std::string ReportCachePath();

// The file's text for what is known; each part carries its own fetch time, a part never fetched is left out.
std::string ReportCacheText(const KnownWeather& known);
// What a cache text says, when it is a sound cache of `cityCode` with no time after `now` (plus the slack) and
// at least one part; nothing otherwise.
std::optional<KnownWeather> ParseReportCache(std::string_view text, const std::string& cityCode, std::int64_t now);

// Reads the file (at most kMaxReportCacheBytes; a larger one is ignored unread) and parses it.
std::optional<KnownWeather> ReadReportCache(const std::string& path, const std::string& cityCode, std::int64_t now);
// Replaces the file; creates its folder. False when nothing could be written (the old file then stays as it was).
// An empty `known` writes nothing.
bool WriteReportCache(const std::string& path, const KnownWeather& known);

}  // namespace nubivex
