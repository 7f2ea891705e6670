#include "settings/settings.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "weather/weather_state.h"
#include "../support/files.h"
#include "../support/scoped_env.h"

namespace nubivex {
namespace {

using test_support::ReadWholeFile;
using test_support::ScopedEnv;
using test_support::WriteWholeFile;

namespace fs = std::filesystem;

class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "nubivex-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    path_ = dir_ + "/NubivexConfig.ini";
  }
  void TearDown() override {
    std::error_code ec;
    // Give back write permission anywhere a test took it away, so that everything can be removed.
    for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  std::string dir_;
  std::string path_;
};

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndIsNotCreatedByReading) {
  EXPECT_EQ(ReadIniValue(path_, "set", "Code", "101010100"), "101010100");
  EXPECT_EQ(ReadIniValue(path_, "set", "Code"), "");
  EXPECT_EQ(ReadIniValue(dir_ + "/no/such/folder/x.ini", "set", "Code", "5"), "5");
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(SettingsFileTest, AbsentAndEmptyKeys) {
  WriteWholeFile(path_,
                 "[service]\nCode=other\n"
                 "[set]\nEmpty=\nSpaced =  v w  \nCode=123\nReTime=12abc\n; Commented=1\n"
                 "[other]\nAbsentHere=1\n");
  struct Case {
    std::string key;
    std::optional<std::string> fallback;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Empty", "5", ""},  // present but empty: the empty text, not the default
      {"Empty", std::nullopt, ""},
      {"Missing", "5", "5"},
      {"Missing", std::nullopt, ""},
      {"Code", "101010100", "123"},
      {"code", std::nullopt, "123"},  // names compare without ASCII case
      {"Spaced", std::nullopt, "v w"},
      {"ReTime", "5", "12abc"},
      {"Commented", "x", "x"},
      {"AbsentHere", "no", "no"},  // another section's key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ReadIniValue(path_, "set", c.key, c.fallback), c.expected);
  }
  EXPECT_EQ(ReadIniValue(path_, "service", "Code"), "other");
  EXPECT_EQ(ReadIniValue(path_, "SET", "Code"), "123");
}

TEST_F(SettingsFileTest, FirstWritesCreateFileSectionAndKeysInOrder) {
  ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "3"));
  ASSERT_TRUE(WriteIniValue(path_, "set", "AlaDin", "4"));
  EXPECT_EQ(ReadWholeFile(path_), "[set]\nExit=3\nAlaDin=4\n");
  EXPECT_EQ(ReadIniValue(path_, "set", "Exit"), "3");
  EXPECT_EQ(ReadIniValue(path_, "set", "AlaDin"), "4");
}

TEST_F(SettingsFileTest, WriteKeepsOtherKeysSectionsAndTheirOrder) {
  WriteWholeFile(path_,
                 "[service]\nDataHost=127.0.0.1:8080\n\n"
                 "[set]\nZeta=z\nCode=1\nAlpha=a\n\n"
                 "[later]\nK=v\n");
  ASSERT_TRUE(WriteIniValue(path_, "set", "Code", "2"));
  ASSERT_TRUE(WriteIniValue(path_, "set", "New", "n"));
  ASSERT_TRUE(WriteIniValue(path_, "fresh", "F", "f"));
  const std::string content = ReadWholeFile(path_);
  const auto at = [&](const std::string& s) { return content.find(s); };
  for (const char* line : {"[service]", "DataHost=127.0.0.1:8080", "[set]", "Zeta=z", "Code=2", "Alpha=a", "New=n",
                           "[later]", "K=v", "[fresh]", "F=f"}) {
    EXPECT_NE(at(line), std::string::npos) << line << " in\n" << content;
  }
  EXPECT_LT(at("[service]"), at("[set]"));
  EXPECT_LT(at("Zeta=z"), at("Code=2"));
  EXPECT_LT(at("Code=2"), at("Alpha=a"));
  EXPECT_LT(at("Alpha=a"), at("New=n"));
  EXPECT_LT(at("New=n"), at("[later]"));
  EXPECT_LT(at("[later]"), at("[fresh]"));
  EXPECT_EQ(at("Code=1"), std::string::npos);
}

TEST_F(SettingsFileTest, DuplicateKeysReadTheFirstAndAWriteLeavesOne) {
  WriteWholeFile(path_, "[set]\nCode=first\nOther=o\nCode=second\n");
  EXPECT_EQ(ReadIniValue(path_, "set", "Code"), "first");
  ASSERT_TRUE(WriteIniValue(path_, "set", "Code", "third"));
  EXPECT_EQ(ReadIniValue(path_, "set", "Code"), "third");
  const std::string content = ReadWholeFile(path_);
  EXPECT_EQ(content.find("first"), std::string::npos);
  EXPECT_EQ(content.find("second"), std::string::npos);
  EXPECT_LT(content.find("Code=third"), content.find("Other=o"));  // where the first one stood
}

TEST_F(SettingsFileTest, LongValuesAreCutAtTheLimitOnAFullCharacter) {
  const std::string zhong = "\xE4\xB8\xAD";
  struct Case {
    std::string value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {std::string(kSettingsValueLimit - 1, 'a'), std::string(kSettingsValueLimit - 1, 'a')},
      {std::string(kSettingsValueLimit, 'a'), std::string(kSettingsValueLimit, 'a')},
      {std::string(kSettingsValueLimit + 1, 'a'), std::string(kSettingsValueLimit, 'a')},
      {std::string(100000, 'b'), std::string(kSettingsValueLimit, 'b')},
      {std::string(kSettingsValueLimit - 1, 'a') + zhong, std::string(kSettingsValueLimit - 1, 'a')},
      {std::string(kSettingsValueLimit - 3, 'a') + zhong + "x", std::string(kSettingsValueLimit - 3, 'a') + zhong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.size());
    ASSERT_TRUE(WriteIniValue(path_, "set", "Long", c.value));
    EXPECT_EQ(ReadIniValue(path_, "set", "Long"), c.expected);
  }
  // The file itself keeps the whole value: only reading is limited.
  EXPECT_NE(ReadWholeFile(path_).find(cases.back().value), std::string::npos);
}

TEST_F(SettingsFileTest, ValuesCannotInjectLines) {
  ASSERT_TRUE(WriteIniValue(path_, "set", "Code", "1\n[set]\nNotray=1\r\nx"));
  EXPECT_EQ(ReadIniValue(path_, "set", "Notray", "absent"), "absent");
  EXPECT_EQ(ReadIniValue(path_, "set", "Code"), "1 [set] Notray=1  x");
}

TEST_F(SettingsFileTest, InvalidNamesAreRefused) {
  for (const char* name : {"", "a=b", "[x", "x]", "a\nb", ";c", "#c", " lead", "trail "}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WriteIniValue(path_, "set", name, "v"));
    EXPECT_FALSE(WriteIniValue(path_, name, "Key", "v"));
  }
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_FALSE(WriteIniValue("", "set", "Key", "v"));
}

TEST_F(SettingsFileTest, CorruptFilesGiveDefaultsOrTheFirstValueAndStayWritable) {
  std::string junk(4096, '\0');
  std::mt19937 rng(99);
  for (char& c : junk) c = static_cast<char>(rng());
  struct Case {
    const char* name;
    std::string content;
    std::string expectedCode;  // read with default "dflt"
  };
  const std::vector<Case> cases = {
      {"empty file", "", "dflt"},
      {"binary junk", junk, "dflt"},
      {"junk then a good section", junk + "\n[set]\nCode=7\n", "7"},
      {"NUL bytes before the key", std::string("[set]\n\0\0\0\nCode=8\n", 16), "8"},
      {"lines without '='", "[set]\nhello\nworld\nCode=9\n", "9"},
      {"no section at all", "Code=1\nExit=2\n", "dflt"},
      {"unterminated section header", "[set\nCode=1\n", "dflt"},
      {"empty key name", "[set]\n=x\nCode=10\n", "10"},
      {"CRLF line ends", "[set]\r\nCode=11\r\nExit=2\r\n", "11"},
      {"UTF-8 byte order mark", "\xEF\xBB\xBF[set]\nCode=12\n", "12"},
      {"duplicate keys", "[set]\nCode=first\nCode=second\n", "first"},
      {"duplicate sections", "[set]\nCode=first\n[x]\n[set]\nCode=second\n", "first"},
      {"no final newline", "[set]\nCode=13", "13"},
      {"one very long line", "[set]\nCode=14\nJunk=" + std::string(500000, 'j'), "14"},
      {"multi-line tag is plain text", "[set]\nCode=<<<END\nx\nEND\n", "<<<END"},
      {"invalid UTF-8 in the value", "[set]\nCode=\xFF\xFE\n", "\xFF\xFE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(path_, c.content);
    EXPECT_EQ(ReadIniValue(path_, "set", "Code", "dflt"), c.expectedCode);
    ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "3"));
    EXPECT_EQ(ReadIniValue(path_, "set", "Exit"), "3");
    EXPECT_EQ(ReadIniValue(path_, "set", "Code", "dflt"), c.expectedCode);
  }
}

TEST_F(SettingsFileTest, HugeFileIsNotParsedAndAWriteReplacesIt) {
  // 50 MB: a good first key followed by filler. Reading refuses to parse it; writing starts a fresh file.
  {
    std::ofstream out(path_, std::ios::binary);
    out << "[set]\nCode=1\n";
    const std::string filler(1 << 20, 'x');
    for (int i = 0; i < 50; ++i) out << filler;
  }
  ASSERT_GT(fs::file_size(path_), 50u << 20);
  EXPECT_EQ(ReadIniValue(path_, "set", "Code", "dflt"), "dflt");
  ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "3"));
  EXPECT_LT(fs::file_size(path_), 100u);
  EXPECT_EQ(ReadIniValue(path_, "set", "Exit"), "3");

  // A sparse 50 MB file of NUL bytes likewise.
  fs::remove(path_);
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 50 << 20), 0);
  ::close(fd);
  EXPECT_EQ(ReadIniValue(path_, "set", "Code", "dflt"), "dflt");
}

TEST_F(SettingsFileTest, SpecialFilesAtThePath) {
  // A FIFO: reading must not wait for a writer that never comes.
  ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
  EXPECT_EQ(ReadIniValue(path_, "set", "Code", "dflt"), "dflt");
  fs::remove(path_);
  // A folder: reads give defaults, writes fail without harm.
  fs::create_directory(path_);
  fs::create_directory(path_ + "/inside");
  EXPECT_EQ(ReadIniValue(path_, "set", "Code", "dflt"), "dflt");
  EXPECT_FALSE(WriteIniValue(path_, "set", "Code", "1"));
  EXPECT_TRUE(fs::is_directory(path_ + "/inside"));
}

TEST_F(SettingsFileTest, WriteThroughSymlinkKeepsTheLink) {
  const std::string real = dir_ + "/real.ini";
  WriteWholeFile(real, "[set]\nCode=1\n");
  fs::create_symlink(real, path_);
  ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "2"));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(ReadIniValue(real, "set", "Exit"), "2");
  EXPECT_EQ(ReadIniValue(real, "set", "Code"), "1");
}

TEST_F(SettingsFileTest, WriteKeepsTheFileModeAndLeavesNoTemporaryFiles) {
  WriteWholeFile(path_, "[set]\nCode=1\n");
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WriteIniValue(path_, "set", "Code", "2"));
  EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// Runs `body` in a child process without root's powers (as "nobody" when we are root), so that permission bits
// mean what they say. Returns the child's exit code; 77 means the child could not drop its rights.
int RunUnprivileged(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(SettingsFileTest, ReadOnlyFileIsNotReplaced) {
  WriteWholeFile(path_, "[set]\nCode=1\n");
  fs::permissions(dir_, fs::perms::all);  // the folder writable for everyone: only the file's mode protects it
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string path = path_;
  const int rc = RunUnprivileged([&] {
    if (WriteIniValue(path, "set", "Code", "2")) return 1;
    if (ReadIniValue(path, "set", "Code") != "1") return 2;
    return 0;
  });
  if (rc == 77) GTEST_SKIP() << "cannot drop root rights here";
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ReadWholeFile(path_), "[set]\nCode=1\n");
}

TEST_F(SettingsFileTest, UnreadableFileIsNotReplaced) {
  WriteWholeFile(path_, "[set]\nCode=1\nOther=keep\n");
  fs::permissions(dir_, fs::perms::all);
  fs::permissions(path_, fs::perms::none);
  const std::string path = path_;
  const int rc = RunUnprivileged([&] {
    if (ReadIniValue(path, "set", "Code", "dflt") != "dflt") return 1;
    if (WriteIniValue(path, "set", "Code", "2")) return 2;  // would lose Other
    return 0;
  });
  if (rc == 77) GTEST_SKIP() << "cannot drop root rights here";
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ReadWholeFile(path_), "[set]\nCode=1\nOther=keep\n");
}

// A writer killed at any moment leaves the old file or the new one, never a broken one.
TEST_F(SettingsFileTest, KillDuringAStreamOfWritesLeavesAWholeFile) {
  ASSERT_TRUE(WriteIniValue(path_, "set", "Keep", "kept"));
  ASSERT_TRUE(WriteIniValue(path_, "set", "Counter", "0"));
  std::mt19937 rng(2024);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    const int start = std::stoi(ReadIniValue(path_, "set", "Counter"));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(progress[0]);
      // Large values make every write take long enough for the kill to land inside one now and then.
      const std::string filler(100000 + static_cast<std::size_t>(rng() % 800000), 'f');
      for (int i = start + 1;; ++i) {
        WriteIniValue(path_, "set", "Filler", filler);
        WriteIniValue(path_, "set", "Counter", std::to_string(i));
        const char done = 'w';
        if (::write(progress[1], &done, 1) != 1) ::_exit(1);
      }
    }
    ::close(progress[1]);
    // Wait for a few finished writes (an event, not a fixed sleep), then kill it while it is busy.
    const int wanted = 1 + static_cast<int>(rng() % 4);
    int seen = 0;
    char buf[64];
    while (seen < wanted) {
      const ssize_t n = ::read(progress[0], buf, std::min<std::size_t>(sizeof buf, static_cast<std::size_t>(wanted - seen)));
      ASSERT_GT(n, 0);
      seen += static_cast<int>(n);
    }
    // Then let it run on for a random moment, so that the kill lands anywhere in a write, not always at the
    // same step after the signal above.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 6000);
    while (std::chrono::steady_clock::now() < until) {
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    ::close(progress[0]);

    const std::string content = ReadWholeFile(path_);
    EXPECT_EQ(content.rfind("[set]\n", 0), 0u) << content.substr(0, 200);
    EXPECT_EQ(ReadIniValue(path_, "set", "Keep"), "kept");
    const int counter = std::stoi(ReadIniValue(path_, "set", "Counter", "-1"));
    // Every acknowledged write is in (how many more finished before the kill depends on the machine's speed).
    EXPECT_GE(counter, start + wanted);
  }
  // Leftover temporary files of killed writers never get in the way of reading or writing.
  ASSERT_TRUE(WriteIniValue(path_, "set", "Counter", "done"));
  EXPECT_EQ(ReadIniValue(path_, "set", "Counter"), "done");
}

class SettingsPathTest : public SettingsFileTest {
 protected:
  void SetUp() override {
    SettingsFileTest::SetUp();
    exeDir_ = dir_ + "/bin";
    config_ = dir_ + "/config";
    fs::create_directories(exeDir_);
  }
  std::string exeDir_;
  std::string config_;
};

TEST_F(SettingsPathTest, WritableFolderKeepsTheFileBesideTheExecutable) {
  ScopedEnv xdg("XDG_CONFIG_HOME", config_.c_str());
  EXPECT_EQ(ChooseSettingsPath(exeDir_), exeDir_ + "/NubivexConfig.ini");
  EXPECT_EQ(ChooseSettingsPath(exeDir_ + "/"), exeDir_ + "/NubivexConfig.ini");
  EXPECT_FALSE(fs::exists(config_));
  // Probing the folder leaves nothing behind.
  EXPECT_TRUE(fs::is_empty(exeDir_));
}

TEST_F(SettingsPathTest, UnwritableFoldersFallBackToTheUserConfigFolder) {
  ScopedEnv xdg("XDG_CONFIG_HOME", config_.c_str());
  const std::string expected = config_ + "/nubivex/NubivexConfig.ini";
  WriteWholeFile(dir_ + "/plainfile", "x");
  // These cannot take a new file even for root.
  for (const std::string& exeDir : {std::string("/proc"), std::string("/proc/self"), dir_ + "/missing",
                                    dir_ + "/plainfile", std::string()}) {
    SCOPED_TRACE(exeDir);
    EXPECT_EQ(ChooseSettingsPath(exeDir), expected);
    EXPECT_TRUE(fs::is_directory(config_ + "/nubivex"));
    ASSERT_TRUE(WriteIniValue(expected, "set", "Code", "42"));
    EXPECT_EQ(ReadIniValue(expected, "set", "Code"), "42");
  }
}

// The reader's choice changes nothing: no folder is created and nothing is copied.
TEST_F(SettingsPathTest, FindingThePathForReadingCreatesNothing) {
  ScopedEnv xdg("XDG_CONFIG_HOME", config_.c_str());
  EXPECT_EQ(FindSettingsPath(exeDir_), exeDir_ + "/NubivexConfig.ini");
  EXPECT_EQ(FindSettingsPath("/proc"), "/proc/NubivexConfig.ini") << "no per-user file yet: the one beside it";
  EXPECT_FALSE(fs::exists(config_ + "/nubivex"));
  WriteWholeFile(dir_ + "/seed.ini", "[set]\nCode=1\n");
  fs::create_directories(config_ + "/nubivex");
  fs::copy_file(dir_ + "/seed.ini", config_ + "/nubivex/NubivexConfig.ini");
  EXPECT_EQ(FindSettingsPath("/proc"), config_ + "/nubivex/NubivexConfig.ini");
}

TEST_F(SettingsPathTest, ConfigFolderFollowsXdgRules) {
  const std::string home = dir_ + "/home";
  ScopedEnv homeEnv("HOME", home.c_str());
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(ChooseSettingsPath("/proc"), home + "/.config/nubivex/NubivexConfig.ini");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "");
    EXPECT_EQ(ChooseSettingsPath("/proc"), home + "/.config/nubivex/NubivexConfig.ini");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/dir");  // not absolute: ignored
    EXPECT_EQ(ChooseSettingsPath("/proc"), home + "/.config/nubivex/NubivexConfig.ini");
  }
  EXPECT_TRUE(fs::is_directory(home + "/.config/nubivex"));
}

// A folder that is read-only for the user: the settings move to the user's folder, and the settings that were
// beside the executable come along.
TEST_F(SettingsPathTest, ReadOnlyFolderLosesNothing) {
  WriteWholeFile(exeDir_ + "/NubivexConfig.ini", "[set]\nCode=101280101\nNotray=1\n");
  fs::permissions(dir_, fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
  fs::permissions(exeDir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(exeDir_ + "/NubivexConfig.ini", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directories(config_);
  fs::permissions(config_, fs::perms::all);  // writable for the unprivileged child
  const std::string exeDir = exeDir_, config = config_;
  const int rc = RunUnprivileged([&] {
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string path = ChooseSettingsPath(exeDir);
    if (path != config + "/nubivex/NubivexConfig.ini") return 1;
    if (ReadIniValue(path, "set", "Code") != "101280101") return 2;  // carried over
    if (ReadIniValue(path, "set", "Notray") != "1") return 3;
    if (!WriteIniValue(path, "set", "ReTime", "9")) return 4;
    if (ReadIniValue(path, "set", "ReTime") != "9") return 5;
    if (ReadIniValue(path, "set", "Code") != "101280101") return 6;
    // Once the user's file exists it is the one in use: the copy beside the executable is not read again.
    if (ChooseSettingsPath(exeDir) != path || ReadIniValue(path, "set", "ReTime") != "9") return 7;
    return 0;
  });
  if (rc == 77) GTEST_SKIP() << "cannot drop root rights here";
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ReadWholeFile(exeDir_ + "/NubivexConfig.ini"), "[set]\nCode=101280101\nNotray=1\n");
}

class SettingsStateTest : public SettingsFileTest {
 protected:
  void SetUp() override {
    SettingsFileTest::SetUp();
    CreateWeatherState();
    State().SettingsPath = path_;
    State().SettingsSection = "set";
  }
  void TearDown() override {
    ReleaseWeatherState();
    SettingsFileTest::TearDown();
  }
};

TEST_F(SettingsStateTest, ReadAndWriteUseThePathAndSectionOfTheState) {
  EXPECT_EQ(ReadSetting("Code", "101010100"), "101010100");
  EXPECT_EQ(ReadSetting("Code"), "");
  WriteSetting("Exit", "3");
  WriteSetting("AlaDin", "4");
  EXPECT_EQ(ReadWholeFile(path_), "[set]\nExit=3\nAlaDin=4\n");
  EXPECT_EQ(ReadSetting("Exit", "1"), "3");
  WriteIniValue(path_, "service", "Exit", "other section");
  EXPECT_EQ(ReadSetting("Exit"), "3");
}

TEST_F(SettingsStateTest, OnlyExactlyOneIsOn) {
  struct Case {
    std::optional<std::string> stored;
    bool on;
  };
  const std::vector<Case> cases = {
      {"1", true},     {"0", false},    {"", false},  {std::nullopt, false}, {"true", false}, {"yes", false},
      {"01", false},   {"1.0", false},  {"2", false}, {"\xEF\xBC\x91", false},  // full-width １
      {" 1 ", true},  // the file format trims blanks around a value, so this reads back as "1"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("<absent>"));
    fs::remove(path_);
    if (c.stored) WriteSetting("Notray", *c.stored);
    EXPECT_EQ(SettingIsOn("Notray"), c.on);
  }
}

TEST(SettingsWithoutState, ReadsGiveDefaultsAndWritesDoNothing) {
  ASSERT_FALSE(WeatherStateExists());
  EXPECT_EQ(ReadSetting("Code", "101010100"), "101010100");
  EXPECT_EQ(ReadSetting("Code"), "");
  WriteSetting("Code", "1");
  EXPECT_FALSE(SettingIsOn("Notray"));
  CreateWeatherState();  // path not set yet
  EXPECT_EQ(ReadSetting("Code", "d"), "d");
  WriteSetting("Code", "1");
  ReleaseWeatherState();
}

}  // namespace
}  // namespace nubivex
