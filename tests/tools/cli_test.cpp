// nubivex-cli, run as a program against the fake service: its output, its exit status, and that it leaves the
// settings file alone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_service/fake_service.h"
#include "../support/weather_records.h"
#include "text/text.h"
#include "weather/terminal_table.h"

// Passed to posix_spawn below so each child gets the test process's environment rather than an
// empty one.
extern char** environ;

namespace nubivex {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// NUBIVEX_BINARY_DIR comes from the build; every test that spawns the program first asserts that
// this path exists, so a missing build fails at once rather than as a spawn error.
const std::string kCli = std::string(NUBIVEX_BINARY_DIR) + "/bin/nubivex-cli";

// status stays -1 when the program could not be spawned; otherwise it holds the exit code, or 128
// plus the signal number when a signal ended the run.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Reads the whole file in binary mode, so carriage returns and ill-formed UTF-8 reach the
// assertions byte for byte; a file that cannot be opened yields an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program with the arguments, its output caught in files; waits for it to end.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args) {
  // The process id together with this counter names a fresh folder for each run, both within one
  // test process and across test processes run side by side.
  static int counter = 0;
  const fs::path dir = fs::temp_directory_path() /
                       ("nubivex-cli-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::create_directories(dir);
  // Output goes to files that are read only after waitpid returns, so a long output cannot leave
  // the child blocked on a full pipe.
  const std::string outPath = (dir / "out").string(), errPath = (dir / "err").string();

  std::vector<char*> argv;
  // argv[0] is the program path; const_cast only satisfies posix_spawn's char* signature, and the
  // strings outlive the spawn because they belong to the caller.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // posix_spawn reads argv up to this null entry.
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input comes from /dev/null, so a program that reads it gets end of file at once
  // instead of waiting on the test's terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // O_TRUNC and 0600 apply in the child; if the spawn fails these files are never created and
  // Slurp below returns empty strings.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Outcome run;
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    // Mirrors the shell convention, so SIGSEGV (11) reads as 139; a crash therefore never passes
    // for the 0, 1 or 2 the tests expect.
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  // The folder goes once both files are read, so repeated runs leave nothing in the temporary
  // directory.
  fs::remove_all(dir);
  return run;
}

// Json is ordered_json, and its objects compare as ordered lists, so the program must print these
// fields in exactly this order for the equality checks to pass.
Json ConditionsJson(const CurrentConditions& c) {
  return {{"ObservationTime", c.ObservationTime}, {"ObservationDate", c.ObservationDate},
          {"CityNumber", c.CityNumber},           {"CityName", c.CityName},
          {"TemperatureC", c.TemperatureC},       {"TemperatureF", c.TemperatureF},
          {"Humidity", c.Humidity},               {"Visibility", c.Visibility},
          {"Pressure", c.Pressure},               {"WeatherText", c.WeatherText},
          {"WeatherTextEn", c.WeatherTextEn},     {"WindDirection", c.WindDirection},
          {"WindGrade", c.WindGrade},             {"WindSpeed", c.WindSpeed}};
}

// `lowFirst`: the page writes the low as its first temperature (the seven-day page), else the high.
Json DaysJson(const std::vector<testing::Day>& days, bool lowFirst) {
  // Low and High are chosen from t1 and t2 by lowFirst; Temperature1 and Temperature2 keep both
  // values as recorded. For example, Beijing's first fortnight day with lowFirst false gives Low
  // "-7℃" (t2) and High "4" (t1).
  Json out = Json::array();
  for (const testing::Day& d : days) {
    out.push_back({{"DayLabel", d.label},
                   {"WeatherText", d.weather},
                   {"Low", lowFirst ? d.t1 : d.t2},
                   {"High", lowFirst ? d.t2 : d.t1},
                   {"Temperature1", d.t1},
                   {"Temperature2", d.t2},
                   {"WindDirection", d.direction},
                   {"WindForce", d.force}});
  }
  return out;
}

// With exceptions turned off, bad JSON yields a discarded value instead of throwing; the EXPECT
// logs the raw output, and the discarded value then also fails whatever comparison the caller
// makes.
Json ParseOut(const Outcome& r) {
  Json j = Json::parse(r.out, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << r.out;
  return j;
}

// Counts newline characters only, so "exactly one line" means one trailing newline; a message
// without one counts 0.
int LineCount(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Where the first byte a terminal could act on stands, or "" when there is none: a control character other than
// the line ends the program writes itself, DEL, a C1 control, or ill-formed UTF-8.
std::string FirstTerminalControl(const std::string& s) {
  // Any change made by ToValidUtf8 marks the text as ill-formed. After this check, a lone raw byte
  // from 0x80 to 0x9F can no longer occur, so the loop looks only for well-formed C1 characters.
  if (ToValidUtf8(s) != s) return "ill-formed UTF-8";
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // U+0080 to U+009F are encoded as 0xC2 followed by 0x80 to 0x9F. For example, "\xC2\x9B" at
    // the start of the text reports "byte 194 at 0".
    const bool c1 = b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F;
    // Tab and carriage return count as controls here; '\n' is the only byte below 0x20 that is
    // allowed.
    if ((b < 0x20 && b != '\n') || b == 0x7F || c1) return "byte " + std::to_string(b) + " at " + std::to_string(i);
  }
  return "";
}

// One TerminalSafeText case: a label for the trace, the input, and the exact expected output.
struct HostileText {
  const char* name;
  std::string in, out;
};

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD


class CliTest : public ::testing::Test {
 protected:
  // An ASSERT failure in SetUp skips the test body, so no test runs without the built program and
  // a listening fake service.
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kCli)) << kCli;
    ASSERT_TRUE(service_.Start());
  }
  // Takes args by value and puts all three host options in front, so every request the program
  // makes goes to the fake service; tests may still place their own options after the command.
  Outcome Cli(std::vector<std::string> args) {
    const std::string host = service_.Address();
    args.insert(args.begin(), {"--data-host", host, "--web-host", host, "--search-host", host});
    return RunProgram(kCli, args);
  }
  // gtest builds a new fixture for each test, so each test starts with its own service, with no
  // recorded requests and no misbehaviour rules.
  FakeService service_{testing::kServiceFixtures};
};

TEST_F(CliTest, NowAsJson) {
  // The expected object below fixes the order city, conditions, sunset, sunrise, alarms; alarms
  // keep the order of testing::BeijingAlarms(), each with the keys Detail, Title, Level, Kind.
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

  // The second run checks only parts of the answer: the conditions, the number of alarms, and the
  // kind of the third alarm.
  r = Cli({"now", "--json", "101280101"});  // options may also follow the command
  EXPECT_EQ(r.status, 0) << r.err;
  const Json got = ParseOut(r);
  EXPECT_EQ(got["conditions"], ConditionsJson(testing::GuangzhouConditions()));
  EXPECT_EQ(got["alarms"].size(), 3u);
  EXPECT_EQ(got["alarms"][2]["Kind"], "雷电");
}

TEST_F(CliTest, WeekAndFortnightAsJson) {
  // The week expectations use lowFirst true and the fortnight ones use false, matching the order
  // in which each page writes its two temperatures.
  Outcome r = Cli({"--json", "week", "101010100"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ParseOut(r), (Json{{"city", "101010100"}, {"days", DaysJson(testing::BeijingSevenDays(), true)}}));

  r = Cli({"--json", "fortnight", "101280101"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ParseOut(r), (Json{{"city", "101280101"}, {"days", DaysJson(testing::GuangzhouFifteenDays(), false)}}));
}

// Both commands name the two temperatures by what they are, low before high, although the two pages write
// them in opposite order.
TEST_F(CliTest, WeekAndFortnightNameTheLowAndTheHigh) {
  struct Case {
    const char* command;
    const char* low;
    const char* high;
  };
  // Beijing's first day: the seven-day page writes "6/-5℃", the fifteen-day page "4℃/-7℃".
  const Case cases[] = {{"week", "-5℃", "6"}, {"fortnight", "-7℃", "4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Outcome r = Cli({"--json", c.command, "101010100"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json day = ParseOut(r)["days"][0];
    EXPECT_EQ(day["Low"], c.low);
    EXPECT_EQ(day["High"], c.high);

    // The plain table is checked as well: the header must hold Low before High, and no Temperature
    // column may appear, even though the JSON keeps Temperature1 and Temperature2.
    r = Cli({c.command, "101010100"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header, first;
    std::getline(lines, header);
    std::getline(lines, first);
    const auto lowAt = header.find("Low");
    const auto highAt = header.find("High");
    ASSERT_NE(lowAt, std::string::npos) << header;
    ASSERT_NE(highAt, std::string::npos) << header;
    EXPECT_LT(lowAt, highAt);
    EXPECT_EQ(header.find("Temperature"), std::string::npos) << header;
    const auto lowCell = first.find(c.low);
    // The high is searched as a whole cell between spaces, because a bare "6" or "4" could match a
    // digit inside the day label.
    const auto highCell = first.find(std::string(" ") + c.high + " ");
    ASSERT_NE(lowCell, std::string::npos) << first;
    ASSERT_NE(highCell, std::string::npos) << first;
    EXPECT_LT(lowCell, highCell) << first;
  }
}

TEST_F(CliTest, SearchAsJson) {
  Outcome r = Cli({"--json", "search", "北京"});
  EXPECT_EQ(r.status, 0) << r.err;
  Json results = Json::array();
  // Results keep the order of testing::BeijingMatches(), each as a name and code pair.
  for (const CityMatch& m : testing::BeijingMatches()) results.push_back({{"name", m.Name}, {"code", m.Code}});
  EXPECT_EQ(ParseOut(r), (Json{{"words", "北京"}, {"results", results}}));

  // Several words are joined by a space; nothing found is still a success.
  r = Cli({"--json", "search", "New", "York"});
  // Each run makes one request, so the second recorded request belongs to "New York": the two
  // words joined, the space sent as %20, with fixed callback and "_" parameters.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ParseOut(r), (Json{{"words", "New York"}, {"results", Json::array()}}));
  const std::vector<RecordedRequest> got = service_.Requests();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].target, "/search?cityname=New%20York&callback=success_jsonpCallback&_=1654784452381");
}

TEST_F(CliTest, DataThatCannotBeHadExitsOneWithAMessage) {
  for (const std::string command : {"now", "week", "fortnight"}) {
    SCOPED_TRACE(command);
    // There is no recording for 999999999, so each command must fail with a one-line message that
    // quotes the code.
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

// Every command, when the data could not be had: exit 1, one line on stderr naming the cause.
struct FailedRun {
  const char* name;
  std::vector<std::string> args;
  const char* rule;   // path=mode for the fake service; "" for none
  const char* cause;  // a phrase the message must hold
};

TEST_F(CliTest, EveryCommandExitsOneWithTheCauseWhenTheServiceFails) {
  // The "search no recording" case sets no rule: there is no recording for its word, so the fake
  // service answers 404.
  const FailedRun runs[] = {
      {"now, alarms 503", {"now", "101010100"}, "/dingzhi/*=status:503", "no alarms (the service answered HTTP 503)"},
      {"now, live error page", {"now", "101010100"}, "/sk_2d/*=html", "no live conditions (the answer holds no usable data)"},
      {"now, day page cut", {"now", "101010100"}, "/weather1d/*=close", "no sun times (unusable answer)"},
      {"week 500", {"week", "101010100"}, "/weather/*=status:500", "the service answered HTTP 500"},
      {"fortnight too large", {"fortnight", "101010100"}, "/weather15d/*=oversize", "answer too large"},
      {"search 502", {"search", "北京"}, "/search=status:502", "the service answered HTTP 502"},
      {"search error page", {"search", "北京"}, "/search=html", "the answer holds no usable data"},
      {"search no recording", {"search", "上海"}, "", "the service answered HTTP 404"},
  };
  for (const FailedRun& run : runs) {
    SCOPED_TRACE(run.name);
    // Rules are cleared before each case so that only that case's rule applies.
    service_.ClearMisbehaviour();
    if (*run.rule) {
      const std::string rule = run.rule;
      const std::size_t eq = rule.rfind('=');
      ASSERT_TRUE(service_.Misbehave(rule.substr(0, eq), rule.substr(eq + 1)));
    }
    // Each case runs both plain and with --json; in both, failure means exit 1 and exactly one
    // stderr line.
    for (const bool json : {false, true}) {
      std::vector<std::string> args = run.args;
      if (json) args.insert(args.begin(), "--json");
      const Outcome r = Cli(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(LineCount(r.err), 1) << r.err;
      EXPECT_NE(r.err.find(run.cause), std::string::npos) << r.err;
      // rfind from position 0 tests for a prefix: every message starts with the program name.
      EXPECT_EQ(r.err.rfind("nubivex-cli: ", 0), 0u) << r.err;
    }
  }
  // What did arrive is still shown, and the JSON says what is missing, so no list reads as "none".
  service_.ClearMisbehaviour();
  // Only the alarm request fails: conditions still arrive, and "missing" carries the same text as
  // the stderr line, so an empty alarm list is not read as "no alarms".
  ASSERT_TRUE(service_.Misbehave("/dingzhi/*", "status:503"));
  const Json got = ParseOut(Cli({"--json", "now", "101010100"}));
  EXPECT_EQ(got["conditions"], ConditionsJson(testing::BeijingConditions()));
  EXPECT_EQ(got["missing"], "no alarms (the service answered HTTP 503)");
  // A failed search prints no list at all: an empty one would say "no place found".
  ASSERT_TRUE(service_.Misbehave("/search", "status:503"));
  // A failed search writes nothing to stdout, not even a table header.
  EXPECT_EQ(Cli({"search", "北京"}).out, "");
}

// A plain TEST without a fixture: it starts a probe service only to obtain an address, then stops
// it, so connections to that address fail.
TEST(CliDeadService, EveryCommandExitsOneAgainstAClosedPort) {
  ASSERT_TRUE(fs::exists(kCli)) << kCli;
  FakeService probe{testing::kServiceFixtures};
  ASSERT_TRUE(probe.Start());
  const std::string gone = probe.Address();
  probe.Stop();  // nobody listens there any more
  for (const std::vector<std::string> command :
       {std::vector<std::string>{"now", "101010100"}, {"week", "101010100"}, {"fortnight", "101010100"},
        {"search", "北京"}}) {
    SCOPED_TRACE(command[0]);
    // The host options come first and the command follows, the same layout CliTest::Cli builds.
    std::vector<std::string> args = {"--data-host", gone, "--web-host", gone, "--search-host", gone};
    args.insert(args.end(), command.begin(), command.end());
    const Outcome r = RunProgram(kCli, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(LineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("could not connect"), std::string::npos) << r.err;
  }
}

// Every endpoint that now and search reach is set to stall. A timeout of one second must end each
// run with exit 1 and a "timed out" message well under ten seconds.
TEST_F(CliTest, TimeoutBoundsAStalledService) {
  ASSERT_TRUE(service_.Misbehave("/sk_2d/*", "stall"));
  ASSERT_TRUE(service_.Misbehave("/weather1d/*", "stall"));
  ASSERT_TRUE(service_.Misbehave("/dingzhi/*", "stall"));
  ASSERT_TRUE(service_.Misbehave("/search", "stall"));
  for (const std::string command : {"now", "search"}) {
    SCOPED_TRACE(command);
    const auto start = std::chrono::steady_clock::now();
    // now gets a city code and search gets a place name.
    const Outcome r = Cli({"--timeout", "1", command, command == "now" ? "101010100" : "北京"});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("timed out"), std::string::npos) << r.err;
    EXPECT_LT(took, std::chrono::seconds(10)) << "sanity bound: a one-second time-out, not the default 15 s";
  }
}

TEST_F(CliTest, UsageErrorsExitTwo) {
  // Each list is a complete command line that must be refused: missing or extra operands, unknown
  // options, a missing or empty option value, and timeouts that are zero, negative, fractional,
  // non-numeric, empty, above 3600, too large to fit in an int, or led by a space.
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
      {"--timeout"},
      {"--timeout", "0", "now"},
      {"--timeout", "-1", "now"},
      {"--timeout", "1.5", "now"},
      {"--timeout", "abc", "now"},
      {"--timeout", "", "now"},
      {"--timeout", "3601", "now"},
      {"--timeout", "99999999999", "now"},
      {"--timeout", " 5", "now"},
  };
  for (const auto& args : cases) {
    std::string joined;
    // Brackets around each argument make empty arguments visible in the trace; the empty list
    // shows as an empty string.
    for (const auto& a : args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    const Outcome r = RunProgram(kCli, args);
    // Usage errors exit 2, print nothing on stdout, and print the usage text on stderr.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: nubivex-cli"), std::string::npos) << r.err;
  }
  EXPECT_EQ(service_.RequestCount(), 0u);

  // --help is the one case that prints the usage text on stdout and exits 0.
  const Outcome help = RunProgram(kCli, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: nubivex-cli"), std::string::npos);
}

TEST_F(CliTest, AnInvalidCityCodeExitsTwoWithoutARequest) {
  // Codes with path steps, URL characters, percent escapes, surrounding whitespace, fullwidth
  // digits, excess length, or terminal control sequences: each must be refused before any request
  // is sent.
  const std::vector<std::string> codes = {"",     "../../x", "a?b#c", "%2e",  " 101", "101\n", "１０１",
                                          "0123456789abcdefg", "101010100/../101280101", "\x1B]0;pwned\x07",
                                          "\xC2\x9B" "2J\x9B"};
  for (const std::string& code : codes) {
    for (const std::string command : {"now", "week", "fortnight"}) {
      SCOPED_TRACE(command + " [" + code + "]");
      for (const bool json : {false, true}) {
        const Outcome r = json ? Cli({"--json", command, code}) : Cli({command, code});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // The message quotes the code after TerminalSafeText, so the expected prefix is built the
        // same way, and the controls in the code never reach stderr.
        EXPECT_EQ(r.err.rfind("nubivex-cli: invalid city code \"" + TerminalSafeText(code) + "\"", 0), 0u) << r.err;
        EXPECT_EQ(LineCount(r.err), 1) << r.err;
        EXPECT_EQ(FirstTerminalControl(r.err), "") << r.err;
      }
    }
  }
  // All 66 runs above went through Cli, so the fake service would have recorded any request the
  // program sent.
  EXPECT_EQ(service_.RequestCount(), 0u);
}

TEST_F(CliTest, CommandLineTextInMessagesIsTerminalSafe) {
  // Control sequences placed in the command, in an option name, and as C1 characters, which the
  // program must echo in its usage message without passing the controls on.
  const std::vector<std::vector<std::string>> cases = {
      {"\x1B]0;pwned\x07"},
      {"--\x1B]52;c;AAAA\x07", "now"},
      {"\xC2\x9B" "2J", "now"},
      {"now\x9B" "2J"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    const Outcome r = RunProgram(kCli, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: nubivex-cli"), std::string::npos) << r.err;
    EXPECT_EQ(FirstTerminalControl(r.err), "") << r.err;
  }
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
      // Column positions are measured in display width, not bytes: a prefix "北京  " is 8 bytes but
      // 6 columns.
      const int column = DisplayWidth(line.substr(0, pos));
      if (r == 0) {
        columns.push_back(column);
      } else {
        EXPECT_EQ(column, columns[c]) << line;
      }
      // Searching on from the end of the match stops a later cell from matching text in an earlier
      // cell.
      from = pos + rows[r][c].size();
    }
  }
}

TEST_F(CliTest, PlainTablesLineUpByDisplayWidth) {
  Outcome r = Cli({"week", "101010100"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::vector<std::string>> rows = {
      {"DayLabel", "WeatherText", "Low", "High", "WindDirection", "WindForce"}};
  for (const testing::Day& d : testing::BeijingSevenDays()) {
    // t1 and t2 sit under Low and High, in line with DaysJson's lowFirst true for the seven-day
    // page.
    rows.push_back({d.label, d.weather, d.t1, d.t2, d.direction, d.force});
  }
  ExpectAligned(r.out, rows);

  r = Cli({"search", "北京"});
  EXPECT_EQ(r.status, 0) << r.err;
  rows = {{"name", "code"}};
  for (const CityMatch& m : testing::BeijingMatches()) rows.push_back({m.Name, m.Code});
  ExpectAligned(r.out, rows);

  r = Cli({"now", "101280101"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The now view is not a single table, so only the presence of these texts in its output is
  // checked.
  for (const std::string text : {"雷阵雨", "Thundershower", "12km/h", "17:43", "07:02", "暴雨橙色", "雷电"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

// A copy of the program in a folder of its own, with or without a settings file beside it.
class CliSettingsTest : public CliTest {
 protected:
  // The settings file is looked for beside the program, so each test uses a copy of the program in
  // its own folder.
  void SetUp() override {
    CliTest::SetUp();
    dir_ = fs::temp_directory_path() / ("nubivex-cli-copy-" + std::to_string(::getpid()));
    // The folder name uses only the pid, so anything left over from an earlier run with the same
    // pid is removed first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    program_ = (dir_ / "nubivex-cli").string();
    fs::copy_file(kCli, program_);
    // owner_all keeps the copy executable whatever permissions copy_file gave it.
    fs::permissions(program_, fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    // Names are sorted so the tests can compare the whole folder listing exactly.
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
  std::string program_;
};

TEST_F(CliSettingsTest, HostsAndCityComeFromTheSettingsFileWhichStaysUntouched) {
  // [set] Code chooses the city when none is given, and [service] gives all three hosts, so these
  // runs pass no options apart from --json.
  const std::string settings = "[set]\nCode=101280101\n[service]\nDataHost=" + service_.Address() +
                               "\nWebHost=" + service_.Address() + "\nSearchHost=" + service_.Address() + "\n";
  std::ofstream(dir_ / "NubivexConfig.ini", std::ios::binary) << settings;

  Outcome r = RunProgram(program_, {"--json", "now"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ParseOut(r)["city"], "101280101");
  EXPECT_EQ(ParseOut(r)["conditions"], ConditionsJson(testing::GuangzhouConditions()));

  r = RunProgram(program_, {"--json", "search", "广州"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ParseOut(r)["results"].size(), 2u);

  // The file must be byte for byte as written, and no other file may appear beside it.
  EXPECT_EQ(Slurp(dir_ / "NubivexConfig.ini"), settings);
  EXPECT_EQ(Files(), (std::vector<std::string>{"NubivexConfig.ini", "nubivex-cli"}));
}

TEST_F(CliSettingsTest, OptionsWinOverTheSettingsFile) {
  // The settings name a port nobody listens on; the options name the fake service.
  FakeService gone(testing::kServiceFixtures);
  ASSERT_TRUE(gone.Start());
  const std::string dead = gone.Address();
  gone.Stop();
  // All hosts in the settings point at the closed port. Only --data-host and --web-host are
  // passed, which is enough for week, and the city falls back to 101010100 because the file has no
  // [set] section.
  std::ofstream(dir_ / "NubivexConfig.ini", std::ios::binary)
      << "[service]\nDataHost=" << dead << "\nWebHost=" << dead << "\nSearchHost=" << dead << "\n";
  const std::string host = service_.Address();
  const Outcome r = RunProgram(program_, {"--data-host", host, "--web-host", host, "--json", "week"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ParseOut(r), (Json{{"city", "101010100"}, {"days", DaysJson(testing::BeijingSevenDays(), true)}}));
}

TEST_F(CliSettingsTest, NoSettingsFileIsEverCreated) {
  const std::string host = service_.Address();
  for (const std::string command : {"now", "week", "fortnight"}) {
    const Outcome r = RunProgram(program_, {"--data-host", host, "--web-host", host, command});
    // Each command succeeds without a settings file, using the default city.
    EXPECT_EQ(r.status, 0) << r.err;  // the default city, 101010100
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"nubivex-cli"});
}

TEST_F(CliSettingsTest, AnInvalidCodeInTheSettingsFileExitsTwo) {
  const std::string host = service_.Address();
  const std::vector<std::string> codes = {"../x", "a?b#c", "101 280101", "\x1B]0;pwned\x07", "１０１"};
  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    // Each code overwrites the file, so only one invalid code is present at a time.
    std::ofstream(dir_ / "NubivexConfig.ini", std::ios::binary) << "[set]\nCode=" << code << "\n";
    for (const std::string command : {"now", "week", "fortnight"}) {
      const Outcome r = RunProgram(program_, {"--data-host", host, "--web-host", host, command});
      EXPECT_EQ(r.status, 2) << command;
      EXPECT_EQ(r.out, "");
      // The message both quotes the code and names NubivexConfig.ini.
      EXPECT_EQ(r.err.rfind("nubivex-cli: invalid city code \"" + TerminalSafeText(code) + "\"", 0), 0u) << r.err;
      EXPECT_NE(r.err.find("NubivexConfig.ini"), std::string::npos) << r.err;
      EXPECT_EQ(FirstTerminalControl(r.err), "") << r.err;
    }
    // A code on the command line is used instead, the file's is not looked at.
    const Outcome r = RunProgram(program_, {"--data-host", host, "--web-host", host, "--json", "week", "101010100"});
    // A code given on the command line replaces the one in the file, so the invalid entry does not
    // stop this run.
    EXPECT_EQ(r.status, 0) << r.err;
  }
  // Five codes with one successful week run each: each makes one request, and the fifteen refused
  // runs add none.
  EXPECT_EQ(service_.RequestCount(), 5u);
}

// A service on the path that sends control sequences in every text the program shows: the live conditions,
// the sun times, the alarms, both forecasts and the search answer.
class CliHostileServiceTest : public ::testing::Test {
 protected:
  // The fake service holds recordings for this code only once SetUp has derived them.
  static constexpr const char* kCity = "101666666";

  void SetUp() override {
    ASSERT_TRUE(fs::exists(kCli)) << kCli;
    root_ = fs::temp_directory_path() / ("nubivex-cli-hostile-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // The fixtures are copied into a folder of their own, so the changed recordings never touch
    // the shared ones.
    fs::copy(testing::kServiceFixtures, root_, fs::copy_options::recursive);
    const std::string city = kCity;
    // JSON documents carry their controls as escapes, which the JSON reader turns into the characters.
    Derive("data/sk_2d/101010100.html", "data/sk_2d/" + city + ".html",
           {{R"("cityname":"北京")", R"("cityname":"北京\u001b]0;pwned\u0007")"},
            {R"("weather":"晴")", R"("weather":"晴\u009b31m")"},
            {R"("weathere":"Sunny")", R"("weathere":"Sunny\u001b[2J\r")"},
            {R"("SD":"31%")", "\"SD\":\"31%\x9B\""},
            {R"("WD":"西北风")", R"("WD":"西北风\u0000\u007f\u0008")"}});
    // The alarm recording gets controls in its detail, title, level and kind fields.
    Derive("data/dingzhi/101010100.html", "data/dingzhi/" + city + ".html",
           {{"请注意防范。", R"(请注意防范。\u001b]52;c;ZWNobyBwd25lZA==\u0007\n\u001b]0;pwned\u0007)"},
            {"[IV级/一般]", R"([IV级/一般]\u009d0;t\u009c)"},
            {R"("w7":"蓝色")", R"("w7":"蓝色\u001b[31m")"},
            {R"("w5":"大风")", R"("w5":"大风\u0007\r")"}});
    // Pages carry them raw, or as character references.
    Derive("web/weather1d/101010100.shtml", "web/weather1d/" + city + ".shtml",
           {{"<span>日落 16:51</span>", "<span>日落 16:51\x1B]0;pwned\x07</span>"},
            {"<span>日出 07:25</span>", "<span>日出 07:25&#27;[2J&#155;</span>"}});
    // Raw bytes, decimal references such as &#27;, and hexadecimal ones such as &#x9b; are mixed,
    // so each decoding path that the program applies to pages is covered.
    Derive("web/weather/101010100.shtml", "web/weather/" + city + ".shtml",
           {{"<h1>12日（今天）</h1>", "<h1>12日（今天）\x1B]0;pwned\x07&#27;]52;c;AAAA&#7;&#x9b;</h1>"},
            {"class=\"wea\">晴转多云", "class=\"wea\">晴\x9B转多云"}});
    Derive("web/weather15d/101010100.shtml", "web/weather15d/" + city + ".shtml",
           {{"周六（19日）", "周六（19日）\xC2\x9B" "2J\x1B]52;c;AAAA\x07"}, {"浮尘", "浮尘\x7F\x08\r"}});
    // A JSONP search answer with two places; the second has a code starting with "../../x", which
    // the program must not list.
    std::ofstream(root_ / "search" / "hostile.txt", std::ios::binary)
        << R"(success_jsonpCallback([{"ref":"101666666~a~北京\u001b]0;pwned\u0007~c~北京\u009b2J~e~f~g~h~北京\r"},)"
        << R"({"ref":"../../x~a~b~c~d~\u001b]0;x\u0007"}]))";
    // The service is created only after every derived file exists under root_.
    service_ = std::make_unique<FakeService>(root_);
    ASSERT_TRUE(service_->Start());
  }
  void TearDown() override {
    service_->Stop();
    fs::remove_all(root_);
  }

  // A copy of a recorded response with texts replaced; each must be there to replace.
  void Derive(const std::string& from, const std::string& to,
              const std::vector<std::pair<std::string, std::string>>& replacements) {
    // Only the first occurrence of each text is replaced, in the order given; a text that is not
    // found fails the test with the file and the text in the message.
    std::string text = Slurp(root_ / from);
    for (const auto& [what, with] : replacements) {
      const std::size_t at = text.find(what);
      ASSERT_NE(at, std::string::npos) << from << ": " << what;
      text.replace(at, what.size(), with);
    }
    // The derived copy is written under the new name; the source recording stays as it was.
    std::ofstream(root_ / to, std::ios::binary) << text;
  }

  Outcome Cli(std::vector<std::string> args) {
    const std::string host = service_->Address();
    args.insert(args.begin(), {"--data-host", host, "--web-host", host, "--search-host", host});
    return RunProgram(kCli, args);
  }

  fs::path root_;
  std::unique_ptr<FakeService> service_;
};

TEST_F(CliHostileServiceTest, PlainOutputHoldsNoControlButItsOwnLineEnds) {
  struct Run {
    std::vector<std::string> args;
    // Each entry is a substring that must appear in the plain output once controls have become
    // spaces and ill-formed bytes U+FFFD. For example, a raw 0x9B after "31%" shows as "31%"
    // followed by U+FFFD.
    std::vector<std::string> shown;  // what is left of the hostile texts, shown literally
  };
  const std::vector<Run> runs = {
      {{"now", kCity},
       {"北京 ]0;pwned", "晴 31m", "Sunny [2J", "31%" + kReplacement, "16:51 ]0;pwned", "07:25 [2J",
        "蓝色 [31m", "大风", "[IV级/一般] 0;t", "请注意防范。 ]52;c;ZWNobyBwd25lZA==   ]0;pwned "}},
      {{"week", kCity}, {"12日（今天） ]0;pwned  ]52;c;AAAA  ", "晴" + kReplacement + "转多云"}},
      {{"fortnight", kCity}, {"周六（19日） 2J ]52;c;AAAA ", "浮尘"}},
      {{"search", "hostile"}, {"北京 -北京 2J-北京 ]0;pwned", kCity}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.args[0]);
    const Outcome r = Cli(run.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FirstTerminalControl(r.out), "") << r.out;
    EXPECT_EQ(FirstTerminalControl(r.err), "") << r.err;
    // Stdout and stderr are each checked for controls, then each expected remainder must be
    // present.
    for (const std::string& text : run.shown) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  }
  // The place whose code would leave its path is not listed at all.
  const Outcome r = Cli({"search", "hostile"});
  // A header plus one place makes two lines, so the entry whose code starts with "../" was dropped
  // entirely, not just altered.
  EXPECT_EQ(r.out.find("../"), std::string::npos) << r.out;
  EXPECT_EQ(LineCount(r.out), 2) << r.out;
}

TEST_F(CliHostileServiceTest, JsonEscapesTheControlsAndKeepsTheTexts) {
  // The JSON reader turns escapes in the recordings into control characters, and the program
  // writes them back as escapes. The parsed values therefore equal the control-laden texts, while
  // stdout itself holds none.
  Outcome r = Cli({"--json", "now", kCity});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FirstTerminalControl(r.out), "") << r.out;
  Json got = ParseOut(r);
  EXPECT_EQ(got["conditions"]["CityName"], "北京\x1B]0;pwned\x07");
  EXPECT_EQ(got["conditions"]["WeatherText"], "晴\xC2\x9B" "31m");
  EXPECT_EQ(got["conditions"]["WeatherTextEn"], "Sunny\x1B[2J\r");
  // A raw 0x9B in the recording is ill-formed UTF-8, so even the JSON carries U+FFFD in its place
  // instead of the byte.
  EXPECT_EQ(got["conditions"]["Humidity"], "31%" + kReplacement);
  EXPECT_EQ(got["alarms"][0]["Title"], "北京市气象台发布大风蓝色预警[IV级/一般]\xC2\x9D" "0;t\xC2\x9C");
  EXPECT_EQ(got["alarms"][0]["Level"], "蓝色\x1B[31m");
  EXPECT_EQ(got["alarms"][0]["Kind"], "大风\x07\r");
  EXPECT_NE(got["alarms"][0]["Detail"].get<std::string>().find("\x1B]52;c;ZWNobyBwd25lZA==\x07\n\x1B]0;pwned\x07"),
            std::string::npos);
  EXPECT_NE(r.out.find("\\u009b"), std::string::npos);
  EXPECT_NE(r.out.find("\\u001b"), std::string::npos);

  for (const std::string command : {"week", "fortnight"}) {
    r = Cli({"--json", command, kCity});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FirstTerminalControl(r.out), "") << r.out;
    got = ParseOut(r);
    // Seven days for the week, eight for the fortnight recording.
    EXPECT_EQ(got["days"].size(), command == "week" ? 7u : 8u);
  }
  // got still holds the last command of the loop, so these checks apply to the fortnight.
  EXPECT_EQ(got["days"][0]["DayLabel"], "周六（19日）\xC2\x9B" "2J\x1B]52;c;AAAA\x07");
  EXPECT_EQ(got["days"][7]["WeatherText"], "浮尘\x7F\x08\r");
  EXPECT_NE(r.out.find("\\u007f"), std::string::npos);

  r = Cli({"--json", "search", "hostile"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FirstTerminalControl(r.out), "") << r.out;
  // Only the place with a well-formed code remains, and its name keeps the carriage return and
  // control sequences as JSON text.
  EXPECT_EQ(ParseOut(r)["results"],
            (Json::array({{{"name", "北京\r-北京\xC2\x9B" "2J-北京\x1B]0;pwned\x07"}, {"code", kCity}}})));
}

TEST(DisplayWidth, CountsWideCharactersTwice) {
  // Wide CJK, fullwidth and emoji characters count 2; halfwidth katakana and ℃ count 1. A
  // combining accent, a tab and the empty string add 0, and a lone 0xFF byte counts 1.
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
  // Each column except the last is padded to its widest cell plus two spaces. Column 0's widest
  // cell, "long-one", is 8 wide, giving 10: "a" gets nine spaces and "北京" (width 4) gets six. An
  // empty last cell leaves no trailing spaces.
  EXPECT_EQ(FormatTable({{"a", "bb", "c"}, {"北京", "x", ""}, {"long-one", "", "z"}}),
            "a         bb  c\n"
            "北京      x\n"
            "long-one      z\n");
  // A newline or a tab inside a cell becomes a space, so each row stays on one line.
  EXPECT_EQ(FormatTable({{"line\nbreak", "tab\there"}}), "line break  tab here\n");
  // No rows produce an empty string, not a lone newline.
  EXPECT_EQ(FormatTable({}), "");
}
TEST(TerminalSafeText, HostileInputs) {
  // Each control character, C0, DEL or C1, becomes exactly one space. Each ill-formed byte becomes
  // one U+FFFD. All other printable text passes unchanged, including U+00A0 just past the C1
  // block.
  const std::vector<HostileText> cases = {
      {"OSC 0 sets the title", "\x1B]0;pwned\x07雷电", " ]0;pwned 雷电"},
      {"OSC 0 ended by ST", "\x1B]0;pwned\x1B\\x", " ]0;pwned \\x"},
      {"OSC 52 writes the clipboard", "\x1B]52;c;ZWNobyBwd25lZA==\x07", " ]52;c;ZWNobyBwd25lZA== "},
      {"CSI clears the screen and colours", "\x1B[2J\x1B[31mred\x1B[0m", " [2J [31mred [0m"},
      {"CSI as a C1 character (U+009B)", "\xC2\x9B" "31mred", " 31mred"},
      {"OSC and ST as C1 characters", "\xC2\x9D" "0;t\xC2\x9C", " 0;t "},
      {"first and last C1", "a\xC2\x80" "b\xC2\x9F" "c", "a b c"},
      {"no-break space after the C1 block stays", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
      {"raw 0x9B byte", "\x9B" "31m", kReplacement + "31m"},
      {"raw 0x9D and 0x9C bytes", "\x9D" "0;t\x9C", kReplacement + "0;t" + kReplacement},
      {"overlong ESC", "\xC0\x9B", kReplacement + kReplacement},
      {"character cut short", "\xE5\x9B", kReplacement},
      {"encoded surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
      {"BEL", "a\x07" "b", "a b"},
      {"NUL", std::string("a\0b", 3), "a b"},
      {"CR rewrites the line", "100%\r  0%", "100%   0%"},
      {"CR LF", "a\r\nb", "a  b"},
      {"LF", "a\nb", "a b"},
      {"tab", "a\tb", "a b"},
      {"backspace", "ab\x08\x08xy", "ab  xy"},
      {"DEL", "a\x7F" "b", "a b"},
      {"SO and SI change the character set", "\x0Eq\x0F", " q "},
      {"every C0 control", std::string("\x00\x01\x1A\x1B\x1F", 5), "     "},
      {"plain text", "北京市气象台发布大风蓝色预警[IV级/一般]", "北京市气象台发布大风蓝色预警[IV级/一般]"},
      {"symbols and wide forms", "-5℃ ｱ 한국 \xF0\x9F\x8C\xA7 e\xCC\x81", "-5℃ ｱ 한국 \xF0\x9F\x8C\xA7 e\xCC\x81"},
      {"printable ASCII", " !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~", " !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~"},
      {"empty", "", ""},
  };
  for (const HostileText& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = TerminalSafeText(c.in);
    EXPECT_EQ(got, c.out);
    // Besides the exact output, every result must hold no controls and no newline, and must come
    // out unchanged when passed through TerminalSafeText a second time.
    EXPECT_EQ(FirstTerminalControl(got), "");
    EXPECT_EQ(got.find('\n'), std::string::npos);
    EXPECT_EQ(TerminalSafeText(got), got);
  }
}

TEST(TerminalSafeText, EveryByteAndEveryTwoByteCharacter) {
  for (int b = 0; b < 256; ++b) {
    const std::string got = TerminalSafeText(std::string(1, static_cast<char>(b)));
    // As a single byte: C0 controls and DEL become a space, printable ASCII stays, and every byte
    // from 0x80 up is ill-formed alone and becomes U+FFFD.
    EXPECT_EQ(got, b < 0x20 || b == 0x7F ? " " : b < 0x80 ? std::string(1, static_cast<char>(b)) : kReplacement)
        << b;
  }
  for (char32_t c = 0x80; c < 0x800; ++c) {
    // Builds the two-byte UTF-8 form of c: 0xC0 | (c >> 6), then 0x80 | (c & 0x3F). For example,
    // 0x9B gives 0xC2 0x9B.
    const std::string ch = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    // Of U+0080 to U+07FF, only the C1 range below U+00A0 becomes a space.
    EXPECT_EQ(TerminalSafeText(ch), c < 0xA0 ? " " : ch) << static_cast<int>(c);
  }
}

TEST(FormatTable, HostileCellsStayInTheirColumnsAndLines) {
  // Cells are cleaned before they are measured: column 0 holds "Title" (5), " 2J" (3) and U+FFFD
  // (1), so it is padded to 7, and "ok\r\nno" becomes "ok  no" on one line.
  const std::string table = FormatTable({{"Title", "\x1B]0;pwned\x07"}, {"\xC2\x9B" "2J", "ok\r\nno"}, {"\x9B", "x"}});
  EXPECT_EQ(table,
            "Title   ]0;pwned\n"
            " 2J    ok  no\n" +
                kReplacement + "      x\n");
  // The formatted table as a whole contains no control byte, so a control in one cell cannot
  // disturb other cells.
  EXPECT_EQ(FirstTerminalControl(table), "");
}

}  // namespace
}  // namespace nubivex
