// The last known weather on disk: what is written, read back, and every kind of file that is ignored (and
// replaced at the next write) instead of shown or crashed on. Real files in a temporary folder.
#include "weather/report_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/files.h"
#include "../support/scoped_env.h"
#include "../support/weather_records.h"

namespace nubivex {
namespace {

namespace fs = std::filesystem;
using test_support::ReadWholeFile;
using test_support::ScopedEnv;
using test_support::WriteWholeFile;

constexpr std::int64_t kAt = 1797057300;  // when the weather was fetched
constexpr std::int64_t kNow = kAt + 3600;
constexpr const char* kCity = "101010100";

KnownWeather Beijing() {
  KnownWeather k;
  k.CityCode = kCity;
  k.Conditions = testing::BeijingConditions();
  k.ConditionsAt = kAt;
  k.Sun = {"16:51", "07:25"};
  k.SunAt = kAt + 1;
  for (const testing::Alarm& a : testing::BeijingAlarms()) k.Alarms.Append(a.detail, a.title, a.level, a.kind);
  k.AlarmsAt = kAt + 2;
  return k;
}

class ReportCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("nubivex-cache-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "nubivex" / "current.json").string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(ReportCacheTest, WhatIsWrittenIsReadBack) {
  ASSERT_TRUE(WriteReportCache(path_, Beijing()));
  EXPECT_EQ(ReadReportCache(path_, kCity, kNow), Beijing());

  // Parts never fetched stay unknown; an alarm document that held none stays "fetched, none".
  KnownWeather partial;
  partial.CityCode = kCity;
  partial.AlarmsAt = kAt;
  ASSERT_TRUE(WriteReportCache(path_, partial));
  const std::optional<KnownWeather> back = ReadReportCache(path_, kCity, kNow);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, partial);
  EXPECT_EQ(back->ConditionsAt, 0);
  EXPECT_EQ(back->AlarmsAt, kAt);
  EXPECT_EQ(back->Alarms.size(), 0u);

  // Nothing known: nothing written.
  KnownWeather nothing;
  nothing.CityCode = kCity;
  EXPECT_FALSE(WriteReportCache(path_, nothing));
}

TEST_F(ReportCacheTest, TheFolderFollowsXdgCacheHomeThenHome) {
  {
    ScopedEnv xdg("XDG_CACHE_HOME", dir_.c_str());
    EXPECT_EQ(ReportCachePath(), (dir_ / "nubivex" / "current.json").string());
  }
  {
    ScopedEnv xdg("XDG_CACHE_HOME", "relative/is/ignored");
    ScopedEnv home("HOME", dir_.c_str());
    EXPECT_EQ(ReportCachePath(), (dir_ / ".cache" / "nubivex" / "current.json").string());
  }
  {
    ScopedEnv xdg("XDG_CACHE_HOME", nullptr);
    ScopedEnv home("HOME", dir_.c_str());
    EXPECT_EQ(ReportCachePath(), (dir_ / ".cache" / "nubivex" / "current.json").string());
    // The folder is made at the first write.
    ASSERT_TRUE(WriteReportCache(ReportCachePath(), Beijing()));
    EXPECT_EQ(ReadReportCache(ReportCachePath(), kCity, kNow), Beijing());
  }
}

struct IgnoredText {
  const char* name;
  std::string text;
};

// A sound file with one text replaced.
std::string Spoiled(const std::string& from, const std::string& to) {
  std::string text = ReportCacheText(Beijing());
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return "<" + from + " not in the file>";
  return text.replace(at, from.size(), to);
}

TEST_F(ReportCacheTest, UnsoundFilesAreIgnoredAndReplaced) {
  const std::string at = std::to_string(kAt);
  const IgnoredText cases[] = {
      {"empty", ""},
      {"not JSON", "var dataSK={"},
      {"binary", std::string("\x00\x01\xFF\xFE{}", 6)},
      {"half a file", ReportCacheText(Beijing()).substr(0, 200)},
      {"a list", "[1,2,3]"},
      {"no version", Spoiled("\"version\": 1", "\"v\": 1")},
      {"another version", Spoiled("\"version\": 1", "\"version\": 2")},
      {"another city", Spoiled("\"city\": \"101010100\"", "\"city\": \"101280101\"")},
      {"no city", Spoiled("\"city\": \"101010100\"", "\"town\": \"101010100\"")},
      {"from the future", Spoiled("\"at\": " + at, "\"at\": " + std::to_string(kNow + 3600))},
      {"a time before 1970", Spoiled("\"at\": " + at, "\"at\": -5")},
      {"a time as text", Spoiled("\"at\": " + at, "\"at\": \"" + at + "\"")},
      {"a field of another type", Spoiled("\"TemperatureC\": \"3.2\"", "\"TemperatureC\": 3.2")},
      {"a field missing", Spoiled("\"TemperatureC\": \"3.2\",", "")},
      {"alarms not a list", Spoiled("\"list\": [", "\"list\": {\"x\": [")},
      {"an alarm without kind", Spoiled("\"Kind\": \"大风\"", "\"Sort\": \"大风\"")},
      {"deeply nested", std::string(10000, '[') + std::string(10000, ']')},
      {"nothing in it", "{\"version\": 1, \"city\": \"101010100\"}"},
  };
  for (const IgnoredText& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(fs::path(path_).parent_path());
    WriteWholeFile(path_, c.text);
    EXPECT_EQ(ReadReportCache(path_, kCity, kNow), std::nullopt);
    EXPECT_EQ(ParseReportCache(c.text, kCity, kNow), std::nullopt);
    // The next good refresh replaces it.
    ASSERT_TRUE(WriteReportCache(path_, Beijing()));
    EXPECT_EQ(ReadReportCache(path_, kCity, kNow), Beijing());
  }
  // A little ahead (two clocks a minute apart) is still taken.
  EXPECT_TRUE(ParseReportCache(ReportCacheText(Beijing()), kCity, kAt - 60));
}

TEST_F(ReportCacheTest, OddFilesAreIgnoredUnread) {
  fs::create_directories(fs::path(path_).parent_path());
  // Oversized: a sound file padded past the cap with spaces (valid JSON) is still not read.
  std::string big = ReportCacheText(Beijing());
  big.append(kMaxReportCacheBytes, ' ');
  WriteWholeFile(path_, big);
  EXPECT_EQ(ReadReportCache(path_, kCity, kNow), std::nullopt);
  // A FIFO would block a reader that opened it plainly; a folder cannot be read as a file.
  fs::remove(path_);
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  EXPECT_EQ(ReadReportCache(path_, kCity, kNow), std::nullopt);
  fs::remove(path_);
  fs::create_directories(path_);
  EXPECT_EQ(ReadReportCache(path_, kCity, kNow), std::nullopt);
  EXPECT_FALSE(WriteReportCache(path_, Beijing()));  // a folder in its place: nothing cached, nothing lost
  fs::remove_all(path_);
  // Missing.
  EXPECT_EQ(ReadReportCache(path_, kCity, kNow), std::nullopt);
  EXPECT_EQ(ReadReportCache("", kCity, kNow), std::nullopt);
}

TEST_F(ReportCacheTest, AFolderThatCannotBeWrittenMeansNothingIsCached) {
  // A file where the folder should be stops everyone, root included.
  WriteWholeFile((dir_ / "nubivex").string(), "not a folder");
  EXPECT_FALSE(WriteReportCache(path_, Beijing()));
  EXPECT_EQ(ReadReportCache(path_, kCity, kNow), std::nullopt);
  EXPECT_EQ(ReadWholeFile((dir_ / "nubivex").string()), "not a folder");

  // A read-only folder stops a user without root's powers; the old file stays as it was.
  fs::remove(dir_ / "nubivex");
  ASSERT_TRUE(WriteReportCache(path_, Beijing()));
  fs::permissions(dir_ / "nubivex", fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() != 0) {
    KnownWeather newer = Beijing();
    newer.ConditionsAt = kAt + 100;
    EXPECT_FALSE(WriteReportCache(path_, newer));
    EXPECT_EQ(ReadReportCache(path_, kCity, kNow), Beijing());
  }
  fs::permissions(dir_ / "nubivex", fs::perms::owner_all);
}

TEST_F(ReportCacheTest, AWriteLeavesNoTemporaryFileBehind) {
  ASSERT_TRUE(WriteReportCache(path_, Beijing()));
  ASSERT_TRUE(WriteReportCache(path_, Beijing()));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(path_).parent_path())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"current.json"});
}

}  // namespace
}  // namespace nubivex
