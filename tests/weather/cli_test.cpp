// nubivex-cli, run as a program against the fake service: its output, its exit status, and that it leaves the
// settings file alone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_service/fake_service.h"
#include "test_support.h"
#include "weather/terminal_table.h"

// posix_spawn takes the environment explicitly; passing environ hands the child this process's
// variables.
extern char** environ;

namespace nubivex {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The path is fixed at build time, so the tests run the built program itself.
const std::string kCli = std::string(NUBIVEX_BINARY_DIR) + "/bin/nubivex-cli";

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program with the arguments, its output caught in files; waits for it to end.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args) {
  // The pid keeps concurrent test processes apart and the counter keeps runs within one process
  // apart, so each run writes to a fresh directory.
  static int counter = 0;
  const fs::path dir = fs::temp_directory_path() /
                       ("nubivex-cli-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::create_directories(dir);
  const std::string outPath = (dir / "out").string(), errPath = (dir / "err").string();

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin is /dev/null so the program cannot wait for input; stdout and stderr go to files that
  // are read back after it ends.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Outcome run;
  pid_t pid = 0;
  // If the spawn fails, status stays -1 and no wait happens.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    // A program killed by a signal reports 128 plus the signal number, as shells do, so a crash
    // never looks like a normal exit status.
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  // The files are read before the directory is removed; nothing from the run stays on disk.
  fs::remove_all(dir);
  return run;
}

Json ConditionsJson(const CurrentConditions& c) {
  return {{"ObservationTime", c.ObservationTime}, {"ObservationDate", c.ObservationDate},
          {"CityNumber", c.CityNumber},           {"CityName", c.CityName},
          {"TemperatureC", c.TemperatureC},       {"TemperatureF", c.TemperatureF},
          {"Humidity", c.Humidity},               {"Visibility", c.Visibility},
          {"Pressure", c.Pressure},               {"WeatherText", c.WeatherText},
          {"WeatherTextEn", c.WeatherTextEn},     {"WindDirection", c.WindDirection},
          {"WindGrade", c.WindGrade},             {"WindSpeed", c.WindSpeed}};
}

Json DaysJson(const std::vector<testing::Day>& days) {
  Json out = Json::array();
  for (const testing::Day& d : days) {
    out.push_back({{"DayLabel", d.label},
                   {"WeatherText", d.weather},
                   {"Temperature1", d.t1},
                   {"Temperature2", d.t2},
                   {"WindDirection", d.direction},
                   {"WindForce", d.force}});
  }
  return out;
}

Json ParseOut(const Outcome& r) {
  // With exceptions off, invalid JSON gives a discarded value, so the test reports the raw output
  // instead of throwing.
  Json j = Json::parse(r.out, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << r.out;
  return j;
}

// Counts newlines, so text that ends in a newline counts its last line.
int LineCount(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kCli)) << kCli;
    ASSERT_TRUE(service_.Start());
  }
  Outcome Cli(std::vector<std::string> args) {
    const std::string host = service_.Address();
    // The three host options go first, each naming the fake service; the test's own arguments
    // follow, so option placement is covered in both orders.
    args.insert(args.begin(), {"--data-host", host, "--web-host", host, "--search-host", host});
    return RunProgram(kCli, args);
  }
  // Each test gets its own fake service, which records the requests the program sends.
  FakeService service_{testing::kServiceFixtures};
};

TEST_F(CliTest, NowAsJson) {
  Outcome r = Cli({"--json", "now", "101010100"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  Json alarms = Json::array();
  for (const testing::Alarm& a : testing::BeijingAlarms()) {
    alarms.push_back({{"Detail", a.detail}, {"Title", a.title}, {"Level", a.level}, {"Kind", a.kind}});
  }
  const Json beijing = {{"city", "101010100"},
                        {"conditions", ConditionsJson(testing::BeijingConditions())},
                        {"sunset", "16:51"},
                        {"sunrise", "07:25"},
                        {"alarms", alarms}};
  EXPECT_EQ(ParseOut(r), beijing);

  // Options may follow the command and still apply.
  r = Cli({"now", "--json", "101280101"});  // options may also follow the command
  EXPECT_EQ(r.status, 0) << r.err;
  const Json got = ParseOut(r);
  EXPECT_EQ(got["conditions"], ConditionsJson(testing::GuangzhouConditions()));
  EXPECT_EQ(got["alarms"].size(), 3u);
  EXPECT_EQ(got["alarms"][2]["Kind"], "雷电");
}

TEST_F(CliTest, WeekAndFortnightAsJson) {
  Outcome r = Cli({"--json", "week", "101010100"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ParseOut(r), (Json{{"city", "101010100"}, {"days", DaysJson(testing::BeijingSevenDays())}}));

  r = Cli({"--json", "fortnight", "101280101"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ParseOut(r), (Json{{"city", "101280101"}, {"days", DaysJson(testing::GuangzhouFifteenDays())}}));
}

TEST_F(CliTest, SearchAsJson) {
  Outcome r = Cli({"--json", "search", "北京"});
  EXPECT_EQ(r.status, 0) << r.err;
  Json results = Json::array();
  for (const CityMatch& m : testing::BeijingMatches()) results.push_back({{"name", m.name}, {"code", m.code}});
  EXPECT_EQ(ParseOut(r), (Json{{"words", "北京"}, {"results", results}}));

  // Several words are joined by a space; nothing found is still a success.
  r = Cli({"--json", "search", "New", "York"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ParseOut(r), (Json{{"words", "New York"}, {"results", Json::array()}}));
  const std::vector<RecordedRequest> got = service_.Requests();
  ASSERT_EQ(got.size(), 2u);
  // The second request's target shows the two search words joined by a space and percent-encoded
  // as %20.
  EXPECT_EQ(got[1].target, "/search?cityname=New%20York&callback=success_jsonpCallback&_=1654784452381");
}

TEST_F(CliTest, DataThatCannotBeHadExitsOneWithAMessage) {
  // The fake service has no data for this city code, so each command must exit with 1 and print
  // one error line naming the code.
  for (const std::string command : {"now", "week", "fortnight"}) {
    SCOPED_TRACE(command);
    const Outcome r = Cli({command, "999999999"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(LineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("999999999"), std::string::npos) << r.err;
  }
  // A page cut short gives fewer than seven days: the JSON still lists what there is.
  service_.Misbehave("/weather15d/*", "html");
  const Outcome r = Cli({"--json", "fortnight", "101010100"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ParseOut(r), (Json{{"city", "101010100"}, {"days", Json::array()}}));
}

TEST_F(CliTest, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--json"},
      {"weather"},
      {"now", "101010100", "101280101"},
      {"week", "1", "2"},
      {"search"},
      {"--json", "search"},
      {"--frobnicate", "now"},
      {"now", "-x"},
      {"--data-host"},
      {"--web-host", "", "now"},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (const auto& a : args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    // These runs get no host options, and afterwards the service must have received zero requests,
    // so usage errors are caught before any network access.
    const Outcome r = RunProgram(kCli, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: nubivex-cli"), std::string::npos) << r.err;
  }
  EXPECT_EQ(service_.RequestCount(), 0u);

  // --help is not an error: it prints usage on stdout and exits 0.
  const Outcome help = RunProgram(kCli, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: nubivex-cli"), std::string::npos);
}

// Every cell of the table starts at the same terminal column as its heading, CJK characters counting two.
void ExpectAligned(const std::string& table, const std::vector<std::vector<std::string>>& rows) {
  std::istringstream lines(table);
  std::string line;
  std::vector<int> columns;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    ASSERT_TRUE(std::getline(lines, line)) << "missing row " << r;
    std::size_t from = 0;
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const std::size_t pos = line.find(rows[r][c], from);
      ASSERT_NE(pos, std::string::npos) << line << " / " << rows[r][c];
      // The display width of the text before a cell is the terminal column where the cell starts;
      // the first row records the heading columns and later rows must match them.
      const int column = DisplayWidth(line.substr(0, pos));
      if (r == 0) {
        columns.push_back(column);
      } else {
        EXPECT_EQ(column, columns[c]) << line;
      }
      // The next search starts after this cell, so a cell whose text also appears earlier in the
      // line is not matched too early.
      from = pos + rows[r][c].size();
    }
  }
}

TEST_F(CliTest, PlainTablesLineUpByDisplayWidth) {
  Outcome r = Cli({"week", "101010100"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::vector<std::string>> rows = {
      {"DayLabel", "WeatherText", "Temperature1", "Temperature2", "WindDirection", "WindForce"}};
  for (const testing::Day& d : testing::BeijingSevenDays()) {
    rows.push_back({d.label, d.weather, d.t1, d.t2, d.direction, d.force});
  }
  ExpectAligned(r.out, rows);

  r = Cli({"search", "北京"});
  EXPECT_EQ(r.status, 0) << r.err;
  rows = {{"name", "code"}};
  for (const CityMatch& m : testing::BeijingMatches()) rows.push_back({m.name, m.code});
  ExpectAligned(r.out, rows);

  r = Cli({"now", "101280101"});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const std::string text : {"雷阵雨", "Thundershower", "12km/h", "17:43", "07:02", "暴雨橙色", "雷电"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

// A copy of the program in a folder of its own, with or without a settings file beside it.
class CliSettingsTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    // The directory is keyed by pid and removed first, so a leftover from an earlier run cannot
    // supply a settings file.
    dir_ = fs::temp_directory_path() / ("nubivex-cli-copy-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    program_ = (dir_ / "nubivex-cli").string();
    fs::copy_file(kCli, program_);
    // The copied binary is made owner read, write and execute so it can be run.
    fs::permissions(program_, fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
  std::string program_;
};

TEST_F(CliSettingsTest, HostsAndCityComeFromTheSettingsFileWhichStaysUntouched) {
  const std::string settings = "[set]\nCode=101280101\n[service]\nDataHost=" + service_.Address() +
                               "\nWebHost=" + service_.Address() + "\nSearchHost=" + service_.Address() + "\n";
  // The settings file sits next to the program copy, giving the hosts and the city code 101280101
  // with no options.
  std::ofstream(dir_ / "NubivexConfig.ini", std::ios::binary) << settings;

  Outcome r = RunProgram(program_, {"--json", "now"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ParseOut(r)["city"], "101280101");
  EXPECT_EQ(ParseOut(r)["conditions"], ConditionsJson(testing::GuangzhouConditions()));

  r = RunProgram(program_, {"--json", "search", "广州"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ParseOut(r)["results"].size(), 2u);

  // The settings file must stay byte for byte the same, and no other file may appear next to the
  // program.
  EXPECT_EQ(Slurp(dir_ / "NubivexConfig.ini"), settings);
  EXPECT_EQ(Files(), (std::vector<std::string>{"NubivexConfig.ini", "nubivex-cli"}));
}

TEST_F(CliSettingsTest, OptionsWinOverTheSettingsFile) {
  // The settings name a port nobody listens on; the options name the fake service.
  FakeService gone(testing::kServiceFixtures);
  ASSERT_TRUE(gone.Start());
  const std::string dead = gone.Address();
  gone.Stop();
  std::ofstream(dir_ / "NubivexConfig.ini", std::ios::binary)
      << "[service]\nDataHost=" << dead << "\nWebHost=" << dead << "\nSearchHost=" << dead << "\n";
  const std::string host = service_.Address();
  const Outcome r = RunProgram(program_, {"--data-host", host, "--web-host", host, "--json", "week"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ParseOut(r), (Json{{"city", "101010100"}, {"days", DaysJson(testing::BeijingSevenDays())}}));
}

TEST_F(CliSettingsTest, NoSettingsFileIsEverCreated) {
  const std::string host = service_.Address();
  for (const std::string command : {"now", "week", "fortnight"}) {
    const Outcome r = RunProgram(program_, {"--data-host", host, "--web-host", host, command});
    EXPECT_EQ(r.status, 0) << r.err;  // the default city, 101010100
  }
  // Three runs with no settings file must leave only the program in the folder.
  EXPECT_EQ(Files(), std::vector<std::string>{"nubivex-cli"});
}

TEST(DisplayWidth, CountsWideCharactersTwice) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"", 0},          {"abc", 3},      {"北京", 4},       {"12日（今天）", 12}, {"℃", 1},
      {"-5℃", 3},       {"　", 2},       {"e\xCC\x81", 1},  {"\xFF", 1},          {"a\tb", 2},
      {"한국", 4},      {"ｱ", 1},        {"\xF0\x9F\x8C\xA7", 2},
  };
  for (const auto& [text, width] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(DisplayWidth(text), width);
  }
}

TEST(FormatTable, PadsAllButTheLastColumn) {
  // The first column is as wide as "long-one" (8) plus two spaces, so every second cell starts at
  // column 10 and "北京" gets 6 padding spaces; the second column is 2 plus two spaces; the last
  // cell is never padded, and a row ending in an empty cell has no trailing spaces.
  EXPECT_EQ(FormatTable({{"a", "bb", "c"}, {"北京", "x", ""}, {"long-one", "", "z"}}),
            "a         bb  c\n"
            "北京      x\n"
            "long-one      z\n");
  // A newline or tab inside a cell becomes a space, which keeps each row on one line and its width
  // measurable.
  EXPECT_EQ(FormatTable({{"line\nbreak", "tab\there"}}), "line break  tab here\n");
  EXPECT_EQ(FormatTable({}), "");
}

}  // namespace
}  // namespace nubivex
