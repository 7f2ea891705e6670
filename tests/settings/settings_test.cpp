/*
 * Checks the settings store through its public functions: reading and writing single INI values,
 * setting aside files that cannot be read as INI, cleaning up temporary files left by killed
 * writers, choosing where the settings file lives, and the SettingsFile object built on all of
 * these. Each test works in a fresh temporary folder from the fixture. It plants raw bytes, links,
 * FIFOs or permission bits there, calls the API, and then checks both the returned values and the
 * bytes and names left on disk. Tests that depend on permission bits or on dying writers fork a
 * child, so the parent can judge the outcome from outside.
 */
#include "settings/settings.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "settings/settings_file.h"
#include "../support/files.h"
#include "../support/scoped_env.h"

namespace nubivex {
namespace {

using test_support::ReadWholeFile;
using test_support::ScopedEnv;
using test_support::WriteWholeFile;

namespace fs = std::filesystem;

// Gives every test a private folder under the system temp directory. path_ names the settings file
// inside it, but SetUp never creates that file, so each test starts with no file at all.
class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the six trailing X's in place, so templ must stay a writable buffer; data()
    // on a non-const string provides one.
    std::string templ = (fs::temp_directory_path() / "nubivex-settings-XXXXXX").string();
    // An ASSERT inside SetUp stops the test, so no test body ever runs with an empty dir_.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    path_ = dir_ + "/NubivexConfig.ini";
  }
  // Every filesystem call here reports through ec instead of throwing. A test that failed
  // half-way, with odd permissions or special files left behind, still tears down without raising
  // an error.
  void TearDown() override {
    std::error_code ec;
    // Give back write permission anywhere a test took it away, so that everything can be removed.
    for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      // Links are skipped, so restoring permissions never follows a link out of the test folder
      // and changes its target.
      if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    // The iterator does not visit the starting folder itself, so its own bits are restored
    // separately before remove_all.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  std::string dir_;
  std::string path_;
};

// A missing file yields the fallback, or the empty string when no fallback is given. A path whose
// parent folders do not exist behaves the same way, and reading must not create the file.
TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndIsNotCreatedByReading) {
  EXPECT_EQ(ReadIniValue(path_, "set", "Code", "101010100"), "101010100");
  EXPECT_EQ(ReadIniValue(path_, "set", "Code"), "");
  EXPECT_EQ(ReadIniValue(dir_ + "/no/such/folder/x.ini", "set", "Code", "5"), "5");
  EXPECT_FALSE(fs::exists(path_));
}

// One file with three sections. Only section "set" is queried in the table, so "AbsentHere" shows
// that a key from another section is not found there.
TEST_F(SettingsFileTest, AbsentAndEmptyKeys) {
  WriteWholeFile(path_,
                 "[service]\nCode=other\n"
                 "[set]\nEmpty=\nSpaced =  v w  \nCode=123\nReTime=12abc\n; Commented=1\n"
                 "[other]\nAbsentHere=1\n");
  struct Case {
    std::string key;
    // nullopt means the call is made without a default; the expected results show this behaves
    // like an empty default.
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
    // The optional fallback is passed straight through, so the nullopt rows exercise the overload
    // with no default.
    EXPECT_EQ(ReadIniValue(path_, "set", c.key, c.fallback), c.expected);
  }
  // The same key name in another section is a separate value, and the section name also matches
  // without regard to ASCII case.
  EXPECT_EQ(ReadIniValue(path_, "service", "Code"), "other");
  EXPECT_EQ(ReadIniValue(path_, "SET", "Code"), "123");
}

// The first write creates the file with a section header and no blank lines, and later keys are
// appended in the order they are written. The exact bytes are compared.
TEST_F(SettingsFileTest, FirstWritesCreateFileSectionAndKeysInOrder) {
  ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "3"));
  ASSERT_TRUE(WriteIniValue(path_, "set", "AlaDin", "4"));
  EXPECT_EQ(ReadWholeFile(path_), "[set]\nExit=3\nAlaDin=4\n");
  EXPECT_EQ(ReadIniValue(path_, "set", "Exit"), "3");
  EXPECT_EQ(ReadIniValue(path_, "set", "AlaDin"), "4");
}

// Three writes: one replaces an existing value, one adds a new key to an existing section, and one
// adds a section that does not exist yet. Everything else must keep its place.
TEST_F(SettingsFileTest, WriteKeepsOtherKeysSectionsAndTheirOrder) {
  WriteWholeFile(path_,
                 "[service]\nDataHost=127.0.0.1:8080\n\n"
                 "[set]\nZeta=z\nCode=1\nAlpha=a\n\n"
                 "[later]\nK=v\n");
  ASSERT_TRUE(WriteIniValue(path_, "set", "Code", "2"));
  ASSERT_TRUE(WriteIniValue(path_, "set", "New", "n"));
  ASSERT_TRUE(WriteIniValue(path_, "fresh", "F", "f"));
  const std::string content = ReadWholeFile(path_);
  // at gives the byte offset of a line's first occurrence, or npos. Comparing offsets with
  // EXPECT_LT proves the order of sections and keys.
  const auto at = [&](const std::string& s) { return content.find(s); };
  for (const char* line : {"[service]", "DataHost=127.0.0.1:8080", "[set]", "Zeta=z", "Code=2", "Alpha=a", "New=n",
                           "[later]", "K=v", "[fresh]", "F=f"}) {
    EXPECT_NE(at(line), std::string::npos) << line << " in\n" << content;
  }
  EXPECT_LT(at("[service]"), at("[set]"));
  EXPECT_LT(at("Zeta=z"), at("Code=2"));
  EXPECT_LT(at("Code=2"), at("Alpha=a"));
  // A new key goes to the end of its own section, before the next section header, rather than to
  // the end of the file.
  EXPECT_LT(at("Alpha=a"), at("New=n"));
  EXPECT_LT(at("New=n"), at("[later]"));
  EXPECT_LT(at("[later]"), at("[fresh]"));
  // The old line is replaced, not left next to the new one.
  EXPECT_EQ(at("Code=1"), std::string::npos);
}

// With duplicate keys, a read takes the first one. A write removes every copy but one and keeps
// that one where the first stood, before Other.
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

// Reads cut a value at kSettingsValueLimit bytes but never inside a multi-byte character. Take
// case five: limit-1 'a' plus a three-byte character is limit+2 bytes; a cut at the limit would
// split the character, so the read drops it and gives limit-1 bytes. In case six, limit-3 'a' plus
// the character ends exactly at the limit, so only the trailing 'x' goes.
TEST_F(SettingsFileTest, LongValuesAreCutAtTheLimitOnAFullCharacter) {
  // Three bytes forming one UTF-8 character, used to land a character across the limit.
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
    // Every case rewrites the same key, so each read sees only that case's value.
    ASSERT_TRUE(WriteIniValue(path_, "set", "Long", c.value));
    EXPECT_EQ(ReadIniValue(path_, "set", "Long"), c.expected);
  }
  // The file itself keeps the whole value: only reading is limited.
  EXPECT_NE(ReadWholeFile(path_).find(cases.back().value), std::string::npos);
}

// Line breaks inside a value must not start new lines in the file. The expected read shows that
// each '\n' and each '\r' becomes one space, so "\r\n" turns into two spaces and no Notray key
// appears.
TEST_F(SettingsFileTest, ValuesCannotInjectLines) {
  ASSERT_TRUE(WriteIniValue(path_, "set", "Code", "1\n[set]\nNotray=1\r\nx"));
  EXPECT_EQ(ReadIniValue(path_, "set", "Notray", "absent"), "absent");
  EXPECT_EQ(ReadIniValue(path_, "set", "Code"), "1 [set] Notray=1  x");
}

// Names that are empty, hold '=', brackets or a line break, start with a comment character, or
// begin or end with a blank are refused, both as key and as section. A refused write creates no
// file, and an empty path is refused too.
TEST_F(SettingsFileTest, InvalidNamesAreRefused) {
  for (const char* name : {"", "a=b", "[x", "x]", "a\nb", ";c", "#c", " lead", "trail "}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WriteIniValue(path_, "set", name, "v"));
    EXPECT_FALSE(WriteIniValue(path_, name, "Key", "v"));
  }
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_FALSE(WriteIniValue("", "set", "Key", "v"));
}

// For each damaged file, a read gives the default or the first value the parser can still see. A
// write of another key must then succeed and leave that Code reading unchanged.
TEST_F(SettingsFileTest, CorruptFilesGiveDefaultsOrTheFirstValueAndStayWritable) {
  // Pseudo-random bytes from a fixed seed, so a failing case shows the same junk on every run.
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
    // Runs the same steps for every case: plant the bytes, read Code, write Exit, read Exit back,
    // then read Code again to show the write kept it.
    WriteWholeFile(path_, c.content);
    EXPECT_EQ(ReadIniValue(path_, "set", "Code", "dflt"), c.expectedCode);
    ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "3"));
    EXPECT_EQ(ReadIniValue(path_, "set", "Exit"), "3");
    EXPECT_EQ(ReadIniValue(path_, "set", "Code", "dflt"), c.expectedCode);
  }
}

// Past a size limit a file is neither parsed nor kept. The read gives the default even though
// Code=1 sits at the very start, and the write leaves a small fresh file.
TEST_F(SettingsFileTest, HugeFileIsNotParsedAndAWriteReplacesIt) {
  // 50 MB: a good first key followed by filler. Reading refuses to parse it; writing starts a fresh file.
  {
    std::ofstream out(path_, std::ios::binary);
    out << "[set]\nCode=1\n";
    // One MiB (1 << 20 bytes) of filler, written 50 times after the 13-byte head.
    const std::string filler(1 << 20, 'x');
    for (int i = 0; i < 50; ++i) out << filler;
  }
  // 50u << 20 is 52428800; the head makes the file strictly larger than that.
  ASSERT_GT(fs::file_size(path_), 50u << 20);
  EXPECT_EQ(ReadIniValue(path_, "set", "Code", "dflt"), "dflt");
  ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "3"));
  // Under 100 bytes means only the new section and key remain; nothing of the 50 MiB is carried
  // over.
  EXPECT_LT(fs::file_size(path_), 100u);
  EXPECT_EQ(ReadIniValue(path_, "set", "Exit"), "3");

  // A sparse 50 MB file of NUL bytes likewise.
  fs::remove(path_);
  // A file extended with ftruncate reads as zero bytes without writing any data, giving 50 MiB of
  // NUL bytes cheaply.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 50 << 20), 0);
  ::close(fd);
  EXPECT_EQ(ReadIniValue(path_, "set", "Code", "dflt"), "dflt");
}

// If a read opened the FIFO in a blocking way, this test would hang instead of failing, so
// returning at all is part of the check.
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

// The write must land in the link's target, keep the link a link, and keep the target's existing
// Code.
TEST_F(SettingsFileTest, WriteThroughSymlinkKeepsTheLink) {
  const std::string real = dir_ + "/real.ini";
  WriteWholeFile(real, "[set]\nCode=1\n");
  fs::create_symlink(real, path_);
  ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "2"));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(ReadIniValue(real, "set", "Exit"), "2");
  EXPECT_EQ(ReadIniValue(real, "set", "Code"), "1");
}

// After a rewrite the file keeps its 0600 mode. The folder holds exactly one entry, so no
// temporary file is left next to it.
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
  // The child drops supplementary groups, then the group id, then the user id. Changing the groups
  // and gid needs root, so they must go before setuid. _exit skips atexit handlers and gtest's own
  // shutdown in the child.
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal is reported as 128 plus the signal number, the shell convention, so
  // it can never be mistaken for a body's small return codes.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The folder is writable for everyone, so renaming a new file over the old one would succeed. Only
// the file's read-only mode says no. The child must get a refusal and still read the old value.
TEST_F(SettingsFileTest, ReadOnlyFileIsNotReplaced) {
  WriteWholeFile(path_, "[set]\nCode=1\n");
  fs::permissions(dir_, fs::perms::all);  // the folder writable for everyone: only the file's mode protects it
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string path = path_;
  // The body's return codes 1 and 2 name the check that failed; 0 is success.
  const int rc = RunUnprivileged([&] {
    if (WriteIniValue(path, "set", "Code", "2")) return 1;
    if (ReadIniValue(path, "set", "Code") != "1") return 2;
    return 0;
  });
  // 77 comes from RunUnprivileged when setuid or setgid fails.
  if (rc == 77) GTEST_SKIP() << "cannot drop root rights here";
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ReadWholeFile(path_), "[set]\nCode=1\n");
}

// A file mode of zero makes the file unreadable for the unprivileged child. Its read gives the
// default, and its write is refused, because a fresh file would drop the Other key.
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
  // Gives the owner read permission back, so the parent can check the bytes even when it runs
  // without root.
  fs::permissions(path_, fs::perms::owner_read);  // for a test run without root's powers
  EXPECT_EQ(ReadWholeFile(path_), "[set]\nCode=1\nOther=keep\n");
}

// A writer killed at any moment leaves the old file or the new one, never a broken one.
TEST_F(SettingsFileTest, KillDuringAStreamOfWritesLeavesAWholeFile) {
  // Keep is written once and never touched again; a later read of it shows whether a killed write
  // lost old content.
  ASSERT_TRUE(WriteIniValue(path_, "set", "Keep", "kept"));
  ASSERT_TRUE(WriteIniValue(path_, "set", "Counter", "0"));
  // A fixed seed makes the filler sizes, kill points and waits the same on every run.
  std::mt19937 rng(2024);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    // The child writes one byte to this pipe after each completed pair of writes. The parent
    // counts these acknowledgements.
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    // Each round continues the counter from the file, so Counter keeps rising across rounds.
    const int start = std::stoi(ReadIniValue(path_, "set", "Counter"));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(progress[0]);
      // Large values make every write take long enough for the kill to land inside one now and then.
      const std::string filler(100000 + static_cast<std::size_t>(rng() % 800000), 'f');
      // The counter starts at start+1, so after k acknowledgements the child has written at least
      // start+k.
      for (int i = start + 1;; ++i) {
        WriteIniValue(path_, "set", "Filler", filler);
        WriteIniValue(path_, "set", "Counter", std::to_string(i));
        const char done = 'w';
        // If the pipe is gone the child stops, so a parent that failed early does not leave a
        // writer spinning.
        if (::write(progress[1], &done, 1) != 1) ::_exit(1);
      }
    }
    ::close(progress[1]);
    // Wait for a few finished writes (an event, not a fixed sleep), then kill it while it is busy.
    const int wanted = 1 + static_cast<int>(rng() % 4);
    int seen = 0;
    char buf[64];
    while (seen < wanted) {
      // Reads no more bytes than are still wanted. Acknowledgements that arrive later stay in the
      // pipe and are dropped when it closes.
      const ssize_t n = ::read(progress[0], buf, std::min<std::size_t>(sizeof buf, static_cast<std::size_t>(wanted - seen)));
      // Zero means the write end closed, meaning the child died before sending enough
      // acknowledgements.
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
    // SIGKILL must be what ended the child; the child never exits on its own while the pipe is
    // open.
    EXPECT_TRUE(WIFSIGNALED(status));
    ::close(progress[0]);

    const std::string content = ReadWholeFile(path_);
    // rfind with position 0 only matches at the start, so this checks that the file still begins
    // with the section header.
    EXPECT_EQ(content.rfind("[set]\n", 0), 0u) << content.substr(0, 200);
    EXPECT_EQ(ReadIniValue(path_, "set", "Keep"), "kept");
    // The default "-1" makes a missing Counter fail the next check instead of passing quietly.
    const int counter = std::stoi(ReadIniValue(path_, "set", "Counter", "-1"));
    // Every acknowledged write is in (how many more finished before the kill depends on the machine's speed).
    EXPECT_GE(counter, start + wanted);
  }
  // Leftover temporary files of killed writers never get in the way of reading or writing.
  ASSERT_TRUE(WriteIniValue(path_, "set", "Counter", "done"));
  EXPECT_EQ(ReadIniValue(path_, "set", "Counter"), "done");
  // And the next start removes them all: their writers are gone.
  RemoveStaleSettingsTemps(path_);
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename(), "NubivexConfig.ini");
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// ---- Files that cannot be read are set aside, never lost ----

// A literal's bytes, NUL bytes included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// Names of the set-aside files in `dir`, sorted.
std::vector<std::string> SetAsideNames(const std::string& dir, const std::string& fileName = "NubivexConfig.ini") {
  // The replacement "\$&" puts a backslash before each matched metacharacter, so the dots in the
  // file name match only dots.
  const std::regex pattern(std::regex_replace(fileName, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                           R"(\.unreadable-\d{8}-\d{6}(-\d+)?)");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (std::regex_match(name, pattern)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Sorted, so comparisons do not depend on the order in which the directory lists its entries.
std::vector<std::string> EntryNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// An INI file of exactly `size` bytes: `head`, then lines of keys that are not read.
std::string SizedFile(const std::string& head, std::size_t size) {
  std::string out = head;
  while (out.size() + 100 < size) out += "Filler=" + std::string(70, 'f') + "\n";
  out += "Pad=" + std::string(size - out.size() - 5, 'p') + "\n";
  return out;
}

// A file that cannot be read as INI is renamed aside on write, byte for byte, and a fresh file
// takes its place. Whatever the reader could still see must survive into the fresh file.
TEST_F(SettingsFileTest, FilesThatCannotBeReadAsIniAreSetAsideThenAFreshFileIsWritten) {
  // Bytes keeps the NUL bytes; 4096 random bytes from seed 7 follow.
  std::string binary = Bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\0\0\x01\0\x08\x06\0\0\0");
  std::mt19937 rng(7);
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>(rng());
  // What UTF-16 (as some editors save "Unicode" text) looks like to a byte reader.
  std::string utf16 = "\xFF\xFE";
  // Each ASCII byte is followed by a zero byte, after a two-byte prefix.
  for (const char c : std::string("[service]\r\nDataHost=h:1\r\n[set]\r\nCode=7\r\n")) {
    utf16 += c;
    utf16 += '\0';
  }
  const std::string service = "[service]\nDataHost=10.0.0.1:8080\nWebHost=w\n";
  struct Case {
    const char* name;
    std::string content;
    // Empty means only the listed values are checked, not the file's exact bytes.
    std::string freshFile;  // exactly, when nothing of the original can be read; else empty
    // Each name is split at its first dot into a section and a key.
    std::vector<std::pair<std::string, std::string>> carried;  // section.key -> value, read before and after
  };
  const std::vector<Case> cases = {
      {"binary data with NUL bytes", binary, "[set]\nExit=3\n", {}},
      {"control characters around '='",
       std::string("\x01\x02=\x03\n\x7F[\x1B]\n\x05=6\n[set\x01]\nCode=1\n") + std::string(1, '\0'),
       "[set]\nExit=3\n", {}},
      {"UTF-16 text", utf16, "[set]\nExit=3\n", {}},
      {"1 MiB + 1 bytes", SizedFile(service + "[set]\nCode=7\n", kSettingsFileSizeLimit + 1), "[set]\nExit=3\n",
       {}},
      {"one line of 1 MiB without '='", std::string(kSettingsFileSizeLimit, 'x'), "[set]\nExit=3\n", {}},
      {"a NUL byte in an INI file", service + std::string("\0", 1) + "[set]\nCode=7\n", "",
       {{"service.DataHost", "10.0.0.1:8080"}, {"service.WebHost", "w"}, {"set.Code", "7"}}},
      {"a line that is not key=value", service + "SearchHost s:1\n[set]\nCode=7\n", "",
       {{"service.DataHost", "10.0.0.1:8080"}, {"set.Code", "7"}}},
      {"text after a section header", service + "[set] (mine)\nCode=7\n", "",
       {{"service.WebHost", "w"}, {"set.Code", "7"}}},
      // The library names the section after everything up to the next key's end ("set\nCode"): not carried.
      {"an unterminated section header", service + "[set\nCode=7\n", "", {{"service.DataHost", "10.0.0.1:8080"}}},
      {"a key without a name", service + "=x\n[set]\nCode=7\n", "", {{"set.Code", "7"}}},
      {"a comment that nothing follows", service + "; DataHost=backup:8080\n", "",
       {{"service.DataHost", "10.0.0.1:8080"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's index in the table names its folder, so set-aside files from different cases
    // never mix.
    const std::string dir = dir_ + "/" + std::to_string(&c - cases.data());
    const std::string path = dir + "/NubivexConfig.ini";
    fs::create_directory(dir);
    WriteWholeFile(path, c.content);
    // Reads never fail: they give what they can see, else the default.
    EXPECT_EQ(ReadIniValue(path, "set", "Exit", "dflt"), "dflt");
    for (const auto& [where, value] : c.carried) {
      const std::size_t dot = where.find('.');
      EXPECT_EQ(ReadIniValue(path, where.substr(0, dot), where.substr(dot + 1)), value) << where;
    }

    ASSERT_TRUE(WriteIniValue(path, "set", "Exit", "3"));
    const std::vector<std::string> aside = SetAsideNames(dir);
    // Exactly one set-aside per case. On failure the whole listing is printed.
    ASSERT_EQ(aside.size(), 1u) << testing::PrintToString(EntryNames(dir));
    EXPECT_TRUE(ReadWholeFile(dir + "/" + aside[0]) == c.content) << "the set-aside file holds the original bytes";
    // The folder holds just the settings file and its set-aside copy, with no temporary files.
    EXPECT_EQ(EntryNames(dir), (std::vector<std::string>{"NubivexConfig.ini", aside[0]}));
    EXPECT_EQ(ReadIniValue(path, "set", "Exit"), "3");
    if (!c.freshFile.empty()) {
      EXPECT_EQ(ReadWholeFile(path), c.freshFile);
    }
    // Values the reader saw before the write must read the same from the fresh file.
    for (const auto& [where, value] : c.carried) {
      const std::size_t dot = where.find('.');
      EXPECT_EQ(ReadIniValue(path, where.substr(0, dot), where.substr(dot + 1)), value) << where;
    }
    // The fresh file is one the program can rewrite whole: no second set-aside.
    ASSERT_TRUE(WriteIniValue(path, "set", "Exit", "4"));
    EXPECT_EQ(SetAsideNames(dir), aside);
  }
}

// Files that parse as INI are rewritten in place and nothing is set aside. Comments, other keys
// and odd encodings survive. The expected lines show that the rewrite puts keys as "key=value"
// with LF line ends; "CRLF and spaces" comes back as "DataHost=h:1".
TEST_F(SettingsFileTest, IniFilesAreRewrittenInPlaceWithNothingSetAside) {
  struct Case {
    const char* name;
    // nullopt means no file exists before the write.
    std::optional<std::string> content;  // none: no file
    std::vector<std::string> kept;       // lines still in the file after the write
  };
  const std::vector<Case> cases = {
      {"no file", std::nullopt, {"[set]", "Exit=3"}},
      {"an empty file", "", {"[set]", "Exit=3"}},
      {"blank lines only", " \n\t\n\r\n", {"Exit=3"}},
      {"comments before sections and keys",
       "; file comment\n\n; about the service\n[service]\n# the data host\nDataHost=h:1\n",
       {"; file comment", "; about the service", "# the data host", "DataHost=h:1"}},
      {"a comment alone at the start", "; only this\n", {"; only this", "Exit=3"}},
      {"the same with CRLF, on two lines", "; only\r\n# these\r\n", {"; only\n# these", "Exit=3"}},
      {"CRLF and spaces", "[service]\r\n  DataHost =  h:1  \r\n", {"DataHost=h:1"}},
      {"a byte order mark", "\xEF\xBB\xBF[service]\nDataHost=h:1\n", {"DataHost=h:1"}},
      {"another encoding than UTF-8", "[set]\nCity=\xB1\xB1\xBE\xA9\n", {"City=\xB1\xB1\xBE\xA9"}},
      {"keys before any section", "Code=1\n[set]\nAla=2\n", {"Code=1", "Ala=2"}},
      {"a long value", "[set]\nJunk=" + std::string(500000, 'j') + "\n", {"Junk=" + std::string(500000, 'j')}},
      {"just under the size limit", SizedFile("[service]\nDataHost=h:1\n", kSettingsFileSizeLimit - 100),
       {"DataHost=h:1"}},
      // A byte order mark, then a key whose name is the mark's bytes: written first, it keeps them behind a mark.
      {"a name made of a byte order mark", "\xEF\xBB\xBF\xEF\xBB\xBF=1\n", {"\xEF\xBB\xBF\xEF\xBB\xBF=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing first stops one case's file from leaking into the next.
    fs::remove(path_);
    if (c.content) WriteWholeFile(path_, *c.content);
    ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "3"));
    EXPECT_EQ(EntryNames(dir_), std::vector<std::string>{"NubivexConfig.ini"});
    const std::string content = ReadWholeFile(path_);
    for (const std::string& line : c.kept) EXPECT_NE(content.find(line), std::string::npos) << line;
    EXPECT_EQ(ReadIniValue(path_, "set", "Exit"), "3");
    ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "4"));
    EXPECT_EQ(EntryNames(dir_), std::vector<std::string>{"NubivexConfig.ini"}) << "a second write";
    // The second write changes only that line. The file must equal the first result with the 6
    // characters "Exit=3" replaced by "Exit=4". content is copied because replace changes its
    // string in place.
    EXPECT_EQ(ReadWholeFile(path_), std::string(content).replace(content.find("Exit=3"), 6, "Exit=4"));
  }
}

// A write that would produce the same bytes must not touch the file. Any other write replaces the
// file with a new inode. "Exit = 3" holds the same value, yet the test expects a rewrite for it.
TEST_F(SettingsFileTest, AWriteThatChangesNoByteLeavesTheFileAlone) {
  // The file as a write makes it, and the same keys written by hand in another layout.
  ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "3"));
  ASSERT_TRUE(WriteIniValue(path_, "set", "AlaDin", "4"));
  const std::string written = ReadWholeFile(path_);
  struct Case {
    const char* name;
    std::string content;
    bool rewritten;
  };
  const Case cases[] = {
      {"the same value, as the program wrote it", written, false},
      {"the same value with spaces around the sign", "[set]\nExit = 3\nAlaDin=4\n", true},
      {"another value", "[set]\nExit=1\nAlaDin=4\n", true},
      {"no such key yet", "[set]\nAlaDin=4\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a newly created file, so its inode is compared only with its own
    // write.
    fs::remove(path_);
    WriteWholeFile(path_, c.content);
    struct stat before {};
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "3"));
    struct stat after {};
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    // A rewrite renames a fresh copy over the file: another inode.
    EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten);
    EXPECT_EQ(ReadIniValue(path_, "set", "Exit"), "3");
    EXPECT_EQ(EntryNames(dir_), std::vector<std::string>{"NubivexConfig.ini"});
  }
}

// A file of exactly kSettingsFileSizeLimit bytes is still read. A write that would grow it past
// the limit fails and leaves every byte in place.
TEST_F(SettingsFileTest, AWriteNeverMakesTheFileTooLargeToRead) {
  const std::string full = SizedFile("[set]\nExit=1\n", kSettingsFileSizeLimit);
  ASSERT_EQ(full.size(), kSettingsFileSizeLimit);
  WriteWholeFile(path_, full);
  EXPECT_EQ(ReadIniValue(path_, "set", "Exit"), "1") << "a file of exactly the limit is read";
  EXPECT_FALSE(WriteIniValue(path_, "set", "Code", "101010100"));
  EXPECT_TRUE(ReadWholeFile(path_) == full);
  // "Exit=1" to "Exit=2" keeps the length, so the file stays at the limit and the write goes in.
  ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "2")) << "a write that does not grow it still goes in";
  EXPECT_EQ(ReadIniValue(path_, "set", "Exit"), "2");

  fs::remove(path_);
  // A single value as large as the limit would make the new file too big: the write fails and no
  // file or temporary file appears.
  EXPECT_FALSE(WriteIniValue(path_, "set", "Big", std::string(kSettingsFileSizeLimit, 'b')));
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_EQ(EntryNames(dir_), std::vector<std::string>{});
}

TEST_F(SettingsFileTest, EverySetAsideKeepsItsOwnName) {
  // Two in a row usually fall in the same second: the second one gets another name, and neither is lost.
  const std::string first = std::string("first\0", 6), second = std::string("second\0", 7);
  WriteWholeFile(path_, first);
  ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "1"));
  WriteWholeFile(path_, second);
  ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "2"));
  const std::vector<std::string> aside = SetAsideNames(dir_);
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents{ReadWholeFile(dir_ + "/" + aside[0]), ReadWholeFile(dir_ + "/" + aside[1])};
  // Sorted, because the names do not show which set-aside came first.
  std::sort(contents.begin(), contents.end());
  EXPECT_TRUE(contents == (std::vector<std::string>{first, second}));
  EXPECT_EQ(ReadIniValue(path_, "set", "Exit"), "2");
}

// Unlike the folder case earlier, a FIFO at the path is renamed aside, still a FIFO, and a fresh
// file is written in its place.
TEST_F(SettingsFileTest, SpecialFileAtThePathIsSetAside) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
  ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "3"));
  const std::vector<std::string> aside = SetAsideNames(dir_);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(fs::is_fifo(dir_ + "/" + aside[0]));
  EXPECT_EQ(ReadWholeFile(path_), "[set]\nExit=3\n");
}

TEST_F(SettingsFileTest, WhenSettingAsideFailsTheWriteFailsAndTheFileStays) {
  const std::string binary = Bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR");
  // A name so long that the set-aside name (27 bytes more) does not fit the file system while the temporary
  // file's name (at most 19 more) does: the write itself could succeed, only setting aside fails.
  const long nameMax = ::pathconf(dir_.c_str(), _PC_NAME_MAX);
  // Leaves room for the 23-byte margin and a sensible name length.
  ASSERT_GT(nameMax, 64);
  const std::string longPath = dir_ + "/" + std::string(static_cast<std::size_t>(nameMax - 23), 'n');
  WriteWholeFile(longPath, "[set]\nCode=1\n");
  // Shows that a temporary file of this length can be created, so the later failure comes from
  // setting aside alone.
  ASSERT_TRUE(WriteIniValue(longPath, "set", "Exit", "3")) << "a readable file of that name can be written";
  WriteWholeFile(longPath, binary);
  // The binary content now needs a set-aside that cannot be named. The write reports failure and
  // keeps the original bytes.
  EXPECT_FALSE(WriteIniValue(longPath, "set", "Exit", "4"));
  EXPECT_TRUE(ReadWholeFile(longPath) == binary);

  // A folder the user may not write in (run without root's powers, which ignore permissions).
  const std::string dir = dir_ + "/ro";
  fs::create_directory(dir);
  const std::string path = dir + "/NubivexConfig.ini";
  WriteWholeFile(path, binary);
  // The file itself is readable and writable for everyone, with no execute bits. Only the folder
  // will block the write.
  fs::permissions(path, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
  // The parent folder is opened to everyone so the unprivileged child can reach the subfolder.
  fs::permissions(dir_, fs::perms::all);
  // Read and search but no write for anyone: no entry can be created or renamed in this folder.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const int rc = RunUnprivileged([&] {
    if (ReadIniValue(path, "set", "Exit", "dflt") != "dflt") return 1;
    if (WriteIniValue(path, "set", "Exit", "5")) return 2;
    return 0;
  });
  if (rc == 77) GTEST_SKIP() << "cannot drop root rights here";
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(ReadWholeFile(path) == binary);
  // Failing must not leave a temporary file or a half-made set-aside behind.
  EXPECT_EQ(EntryNames(dir), std::vector<std::string>{"NubivexConfig.ini"});
}

// ---- Symbolic links ----

// Gives `path` (a link itself, not its target) to a user other than the one running the test; false where that
// is not allowed (a run without root's powers).
bool GiveToAnotherUser(const std::string& path) {
  // Picks 65534 unless that is our own id, so the new owner is always someone else. lchown changes
  // the link itself, not its target, and only root may give a file away.
  const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
  return ::lchown(path.c_str(), other, other) == 0;
}

// When the link and its target belong to the user, everything happens at the target. The set-aside
// sits beside the target, named after the target's file, and the link's own folder gains nothing.
TEST_F(SettingsFileTest, LinksToTheUsersOwnFilesAreWrittenAtTheirTarget) {
  const std::string other = dir_ + "/dotfiles";
  fs::create_directory(other);
  const std::string real = other + "/nubivex.ini";

  // A file that cannot be read: set aside beside the target, the target fresh, the link kept.
  const std::string binary = Bytes("\x7F" "ELF\x02\x01\x01\0\0\0");
  WriteWholeFile(real, binary);
  fs::create_symlink(real, path_);
  ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "3"));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(ReadWholeFile(real), "[set]\nExit=3\n");
  const std::vector<std::string> aside = SetAsideNames(other, "nubivex.ini");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(ReadWholeFile(other + "/" + aside[0]) == binary);
  EXPECT_EQ(EntryNames(dir_), (std::vector<std::string>{"NubivexConfig.ini", "dotfiles"}));

  // Through a chain of links, relative ones too.
  fs::remove(path_);
  // Relative targets resolve from the folder holding each link: "dotfiles/step" from dir_, then
  // "nubivex.ini" from dotfiles.
  fs::create_symlink("dotfiles/step", path_);
  fs::create_symlink("nubivex.ini", other + "/step");
  ASSERT_TRUE(WriteIniValue(path_, "set", "Code", "5"));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_TRUE(fs::is_symlink(other + "/step"));
  EXPECT_EQ(ReadIniValue(real, "set", "Code"), "5");
  EXPECT_EQ(ReadIniValue(real, "set", "Exit"), "3");

  // A link made before its target: the target is created in the user's folder.
  fs::remove(path_);
  // A link whose target does not exist yet, in a folder that does: the write creates the target
  // and keeps the link.
  fs::create_symlink(other + "/later.ini", path_);
  ASSERT_TRUE(WriteIniValue(path_, "set", "Exit", "6"));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(ReadWholeFile(other + "/later.ini"), "[set]\nExit=6\n");
}

TEST_F(SettingsFileTest, LinksThatLeadElsewhereAreNotWrittenThrough) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directory(dir_ + "/folder");
  struct Case {
    const char* name;
    std::string target;
  };
  // Targets that are not a plain file reachable through existing folders, including a link that
  // points to itself. Each must read as the default and refuse writes.
  const std::vector<Case> cases = {
      {"a FIFO (as /dev/null is a device)", fifo},
      {"a folder", dir_ + "/folder"},
      {"a file in a folder that does not exist", dir_ + "/missing/NubivexConfig.ini"},
      {"itself", path_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path_);
    fs::create_symlink(c.target, path_);
    EXPECT_EQ(ReadIniValue(path_, "set", "Exit", "dflt"), "dflt");
    EXPECT_FALSE(WriteIniValue(path_, "set", "Exit", "3"));
    EXPECT_TRUE(fs::is_symlink(path_));
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_empty(dir_ + "/folder"));
  EXPECT_FALSE(fs::exists(dir_ + "/missing"));
  // No set-aside, temporary or created file appears anywhere in the test folder.
  EXPECT_EQ(EntryNames(dir_), (std::vector<std::string>{"NubivexConfig.ini", "fifo", "folder"}));
}

// Reading through a link to someone else's file is allowed, but writing is refused. Even an
// unreadable target is not set aside. A link owned by another user is refused too, even when it
// points to our own file.
TEST_F(SettingsFileTest, LinksToAnotherUsersFileOrPlacedByAnotherUserAreNotWrittenThrough) {
  const std::string theirs = dir_ + "/theirs.ini";
  const std::string theirContent = "[service]\nDataHost=h:1\n[set]\nCode=7\n";
  WriteWholeFile(theirs, theirContent);
  // Giving a file away needs root; without it the test is skipped.
  if (!GiveToAnotherUser(theirs)) GTEST_SKIP() << "cannot give a file to another user here";
  fs::create_symlink(theirs, path_);
  EXPECT_EQ(ReadIniValue(path_, "set", "Code"), "7") << "reading through the link is allowed";
  EXPECT_FALSE(WriteIniValue(path_, "set", "Exit", "3"));
  EXPECT_EQ(ReadWholeFile(theirs), theirContent);
  struct stat st {};
  ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
  EXPECT_NE(st.st_uid, ::geteuid());
  // Not even when it cannot be read as INI: their file is not set aside either.
  WriteWholeFile(theirs, std::string("\0\0\0", 3));
  EXPECT_FALSE(WriteIniValue(path_, "set", "Exit", "3"));
  EXPECT_EQ(ReadWholeFile(theirs), std::string("\0\0\0", 3));

  // A link another user placed, to a file of ours.
  const std::string mine = dir_ + "/mine.ini";
  WriteWholeFile(mine, "[set]\nCode=1\n");
  fs::remove(path_);
  fs::create_symlink(mine, path_);
  // The earlier GiveToAnotherUser call succeeded, so root rights are known here and this one must
  // succeed too.
  ASSERT_TRUE(GiveToAnotherUser(path_));
  EXPECT_FALSE(WriteIniValue(path_, "set", "Exit", "3"));
  EXPECT_EQ(ReadWholeFile(mine), "[set]\nCode=1\n");
  EXPECT_EQ(EntryNames(dir_), (std::vector<std::string>{"NubivexConfig.ini", "mine.ini", "theirs.ini"}));
}

// ---- Temporary files of interrupted writes ----

pid_t DeadProcessId() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Sets both access and modification time to seconds before now. AT_SYMLINK_NOFOLLOW makes a link's
// own times change, not its target's.
void SetAge(const std::string& path, int seconds) {
  const struct timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

TEST_F(SettingsFileTest, StaleTemporaryFilesAreRemovedAndNothingElse) {
  const std::string dead = std::to_string(DeadProcessId());
  const std::string own = std::to_string(::getpid());
  ASSERT_NE(::kill(std::stoi(dead), 0), 0);
  WriteWholeFile(path_, "[set]\nCode=1\n");
  // Names of the exact form "." + file name + ".tmp-" + pid + "-" + counter, plus the write-test
  // name. They are removed when their process is dead, or when it is alive but the file is old. A
  // counter of 4294967295 still matches.
  const std::vector<std::string> stale = {
      ".NubivexConfig.ini.tmp-" + dead + "-0",
      ".NubivexConfig.ini.tmp-" + dead + "-4294967295",
      ".NubivexConfig.ini.tmp-" + own + "-1",  // a running writer's, but two minutes old
      ".nubivex-write-test-" + dead,
  };
  const std::string running = ".NubivexConfig.ini.tmp-" + own + "-0";  // a running writer's, fresh
  // Near misses that must stay: a missing leading dot, a missing or empty counter, a suffix or
  // extra part, leading zeros in pid or counter, a doubled dash, a non-digit or overlong pid,
  // upper case, a trailing blank, another file's name, and a set-aside name.
  const std::vector<std::string> kept = {
      "NubivexConfig.ini",
      "NubivexConfig.ini.unreadable-20240101-000000",
      "NubivexConfig.ini.tmp-" + dead + "-0",
      ".NubivexConfig.ini.tmp-" + dead,
      ".NubivexConfig.ini.tmp-" + dead + "-",
      ".NubivexConfig.ini.tmp-" + dead + "-0.bak",
      ".NubivexConfig.ini.tmp-" + dead + "-0-1",
      ".NubivexConfig.ini.tmp-0" + dead + "-0",
      ".NubivexConfig.ini.tmp-" + dead + "-00",
      ".NubivexConfig.ini.tmp--" + dead + "-0",
      ".NubivexConfig.ini.tmp-x-0",
      ".NubivexConfig.ini.tmp-99999999999-0",
      ".NubivexConfig.ini.TMP-" + dead + "-0",
      ".NubivexConfig.ini.tmp-" + dead + "-0 ",
      ".Other.ini.tmp-" + dead + "-0",
      ".nubivex-write-test-",
      ".nubivex-write-test-" + dead + "x",
      "notes.txt",
  };
  for (const std::string& name : stale) WriteWholeFile(dir_ + "/" + name, "partial");
  // stale[2] belongs to this live process, so only its 120-second age makes it removable.
  SetAge(dir_ + "/" + stale[2], 120);
  // Names outside the pattern stay however old they are.
  for (const std::string& name : kept) {
    if (name != "NubivexConfig.ini") WriteWholeFile(dir_ + "/" + name, "x");
    // An hour of age shows that age alone does not make a near-miss name removable.
    SetAge(dir_ + "/" + name, 3600);
  }
  // Our own pid with a fresh time stands for a write still in progress, and it must be kept.
  WriteWholeFile(dir_ + "/" + running, "partial");
  // Only regular files: a folder or a link with the pattern's name is not the program's.
  const std::string asFolder = ".NubivexConfig.ini.tmp-" + dead + "-5";
  const std::string asLink = ".NubivexConfig.ini.tmp-" + dead + "-6";
  fs::create_directory(dir_ + "/" + asFolder);
  fs::create_symlink("notes.txt", dir_ + "/" + asLink);
  // Only the settings folder: not a folder below it.
  fs::create_directory(dir_ + "/sub");
  WriteWholeFile(dir_ + "/sub/.NubivexConfig.ini.tmp-" + dead + "-0", "x");

  // The return value counts the removed files, 4 here.
  EXPECT_EQ(RemoveStaleSettingsTemps(path_), static_cast<int>(stale.size()));
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {running, asFolder, asLink, "sub"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(EntryNames(dir_), expected);
  EXPECT_TRUE(fs::exists(dir_ + "/sub/.NubivexConfig.ini.tmp-" + dead + "-0"));
  EXPECT_EQ(ReadWholeFile(path_), "[set]\nCode=1\n");
  // A second pass finds nothing. A missing folder or an empty path also gives 0 instead of an
  // error.
  EXPECT_EQ(RemoveStaleSettingsTemps(path_), 0);
  EXPECT_EQ(RemoveStaleSettingsTemps(dir_ + "/missing/NubivexConfig.ini"), 0);
  EXPECT_EQ(RemoveStaleSettingsTemps(""), 0);
}

// Leftovers are cleaned in the link's folder and in the target's folder, each by its own file
// name. A temporary file owned by another user is not removed.
TEST_F(SettingsFileTest, StaleTemporaryFilesBesideALinksTargetAndOfOtherUsers) {
  const std::string dead = std::to_string(DeadProcessId());
  const std::string other = dir_ + "/dotfiles";
  fs::create_directory(other);
  WriteWholeFile(other + "/nubivex.ini", "[set]\nCode=1\n");
  fs::create_symlink(other + "/nubivex.ini", path_);
  WriteWholeFile(other + "/.nubivex.ini.tmp-" + dead + "-0", "partial");
  WriteWholeFile(dir_ + "/.NubivexConfig.ini.tmp-" + dead + "-0", "partial");
  EXPECT_EQ(RemoveStaleSettingsTemps(path_), 2);
  EXPECT_EQ(EntryNames(other), std::vector<std::string>{"nubivex.ini"});
  EXPECT_EQ(EntryNames(dir_), (std::vector<std::string>{"NubivexConfig.ini", "dotfiles"}));

  const std::string theirs = dir_ + "/.NubivexConfig.ini.tmp-" + dead + "-1";
  WriteWholeFile(theirs, "partial");
  if (!GiveToAnotherUser(theirs)) GTEST_SKIP() << "cannot give a file to another user here";
  EXPECT_EQ(RemoveStaleSettingsTemps(path_), 0);
  EXPECT_TRUE(fs::exists(theirs));
}

// A write that dies half-way leaves its temporary file; the next start removes it.
TEST_F(SettingsFileTest, TemporaryFileOfAKilledWriteIsRemovedAtTheNextStart) {
  ASSERT_TRUE(WriteIniValue(path_, "set", "Code", "1"));
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The file size limit ends the process (SIGXFSZ) in the middle of writing the temporary file.
    const struct rlimit noCore {0, 0}, small {4096, 4096};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setrlimit(RLIMIT_FSIZE, &small);
    WriteIniValue(path_, "set", "Big", std::string(100000, 'b'));
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Any other ending means the child did not die inside the write, and the rest of the test would
  // mean nothing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
  const std::vector<std::string> entries = EntryNames(dir_);
  ASSERT_EQ(entries.size(), 2u);
  // '.' sorts before 'N', so entries[0] is the temporary file. AtomicWriteTempPid must read the
  // dead child's pid back out of its name.
  EXPECT_EQ(AtomicWriteTempPid("NubivexConfig.ini", entries[0]), pid) << entries[0];
  EXPECT_EQ(ReadIniValue(path_, "set", "Code"), "1");

  EXPECT_EQ(RemoveStaleSettingsTemps(path_), 1);
  EXPECT_EQ(EntryNames(dir_), std::vector<std::string>{"NubivexConfig.ini"});
  EXPECT_EQ(ReadIniValue(path_, "set", "Code"), "1");
}

// Adds a "bin" folder standing for the executable's folder. config_ is only a path, and tests
// check whether it gets created.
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

// A writable executable folder keeps the file beside the executable, with or without a trailing
// slash. The per-user folder is never created, and the writability probe leaves no file.
TEST_F(SettingsPathTest, WritableFolderKeepsTheFileBesideTheExecutable) {
  ScopedEnv xdg("XDG_CONFIG_HOME", config_.c_str());
  EXPECT_EQ(ChooseSettingsPath(exeDir_), exeDir_ + "/NubivexConfig.ini");
  EXPECT_EQ(ChooseSettingsPath(exeDir_ + "/"), exeDir_ + "/NubivexConfig.ini");
  EXPECT_FALSE(fs::exists(config_));
  // Probing the folder leaves nothing behind.
  EXPECT_TRUE(fs::is_empty(exeDir_));
}

// A kernel folder, a missing folder, a plain file and an empty string all fall back to
// XDG_CONFIG_HOME/nubivex, which ChooseSettingsPath creates and which then takes writes.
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

// An unset, empty or relative XDG_CONFIG_HOME falls back to HOME/.config, and the folder there is
// created.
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
  // An existing file beside the executable that the child may read but not replace: the folder has
  // no write bits and the file is read-only.
  WriteWholeFile(exeDir_ + "/NubivexConfig.ini", "[set]\nCode=101280101\nNotray=1\n");
  fs::permissions(dir_, fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
  fs::permissions(exeDir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(exeDir_ + "/NubivexConfig.ini", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directories(config_);
  // Writable for everyone, so the child running as another user can create nubivex inside it.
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
  // Moving the settings must leave the file beside the executable unchanged.
  EXPECT_EQ(ReadWholeFile(exeDir_ + "/NubivexConfig.ini"), "[set]\nCode=101280101\nNotray=1\n");
}

class SettingsObjectTest : public SettingsFileTest {
 protected:
  // Builds a new SettingsFile on path_; copies share nothing but the path.
  SettingsFile Settings() const { return SettingsFile(path_); }
};

// The object reads and writes section "set" of its path. An absent key reads as that key's
// default, and the same key written in another section does not change what it reads.
TEST_F(SettingsObjectTest, ReadAndWriteUseItsPathAndSection) {
  const SettingsFile settings = Settings();
  EXPECT_EQ(settings.SettingsPath(), path_);
  EXPECT_EQ(settings.SettingsSection(), "set");
  EXPECT_EQ(settings.ReadSetting(SettingKey::Code), "101010100");
  settings.WriteSetting(SettingKey::Exit, "3");
  settings.WriteSetting(SettingKey::AlaDin, "4");
  EXPECT_EQ(ReadWholeFile(path_), "[set]\nExit=3\nAlaDin=4\n");
  EXPECT_EQ(settings.ReadSetting(SettingKey::Exit), "3");
  WriteIniValue(path_, "service", "Exit", "other section");
  EXPECT_EQ(settings.ReadSetting(SettingKey::Exit), "3");
  // A present empty key reads as empty, not as the default.
  settings.WriteSetting(SettingKey::Code, "");
  EXPECT_EQ(settings.ReadSetting(SettingKey::Code), "");
}

// Every SettingKey must map to its name and default. The size check makes sure kSettingKeys holds
// no key this table leaves out. Each key must also write under its own name.
TEST_F(SettingsObjectTest, EveryKeyHasItsNameAndDefaultOnce) {
  const std::pair<SettingKey, std::pair<const char*, const char*>> expected[] = {
      {SettingKey::Code, {"Code", "101010100"}}, {SettingKey::AlaR, {"AlaR", "0"}},
      {SettingKey::ReTime, {"ReTime", "5"}},     {SettingKey::Notray, {"Notray", "0"}},
      {SettingKey::AutoHide, {"AutoHide", "0"}}, {SettingKey::TrayTempe, {"TrayTempe", "0"}},
      {SettingKey::AutoAla, {"AutoAla", "0"}},   {SettingKey::AlaWindowHin, {"AlaWindowHin", "0"}},
      {SettingKey::LightAla, {"LightAla", "0"}}, {SettingKey::Exit, {"Exit", "3"}},
      {SettingKey::AlaDin, {"AlaDin", "4"}},     {SettingKey::Alasd, {"Alasd", "0"}},
      {SettingKey::ForecastChart, {"ForecastChart", "0"}},
  };
  ASSERT_EQ(std::size(kSettingKeys), std::size(expected));
  const SettingsFile settings = Settings();
  for (const auto& [key, nameAndDefault] : expected) {
    SCOPED_TRACE(nameAndDefault.first);
    EXPECT_STREQ(KeyInfo(key).Name, nameAndDefault.first);
    EXPECT_EQ(settings.ReadSetting(key), nameAndDefault.second) << "absent key";
    settings.WriteSetting(key, "x");
    EXPECT_EQ(ReadIniValue(path_, "set", nameAndDefault.first), "x");
  }
}

// SettingIsOn is true only when the stored value reads back exactly as "1". WriteSwitch stores "1"
// or "0".
TEST_F(SettingsObjectTest, OnlyExactlyOneIsOn) {
  struct Case {
    std::optional<std::string> stored;
    bool on;
  };
  const std::vector<Case> cases = {
      {"1", true},     {"0", false},    {"", false},  {std::nullopt, false}, {"true", false}, {"yes", false},
      {"01", false},   {"1.0", false},  {"2", false}, {"\xEF\xBC\x91", false},  // full-width １
      {" 1 ", true},  // the file format trims blanks around a value, so this reads back as "1"
  };
  const SettingsFile settings = Settings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("<absent>"));
    // Removing the file each time gives the absent case a real absence, not a leftover value.
    fs::remove(path_);
    if (c.stored) settings.WriteSetting(SettingKey::Notray, *c.stored);
    EXPECT_EQ(settings.SettingIsOn(SettingKey::Notray), c.on);
  }
  settings.WriteSwitch(SettingKey::Notray, true);
  EXPECT_EQ(ReadIniValue(path_, "set", "Notray"), "1");
  settings.WriteSwitch(SettingKey::Notray, false);
  EXPECT_EQ(ReadIniValue(path_, "set", "Notray"), "0");
}

// A SettingsFile built without a path reads every key as its default and drops writes, so a write
// leaves nothing to read back.
TEST(SettingsWithoutPath, ReadsGiveDefaultsAndWritesDoNothing) {
  const SettingsFile settings;
  EXPECT_EQ(settings.ReadSetting(SettingKey::Code), "101010100");
  settings.WriteSetting(SettingKey::Code, "1");
  EXPECT_EQ(settings.ReadSetting(SettingKey::Code), "101010100");
  EXPECT_FALSE(settings.SettingIsOn(SettingKey::Notray));
}

}  // namespace
}  // namespace nubivex
