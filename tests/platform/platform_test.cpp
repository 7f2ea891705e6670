/*
 * Tests the Linux platform layer against the running process and scratch folders: the executable
 * path, the user name and its buffer-size rule, the version string, the config home, atomic file
 * writes, and the autostart desktop entry. Environment variables are changed only through
 * ScopedEnv objects, whose scopes bound each case. TempDir gives each file test its own folder.
 * ParseExec reads Exec values back the way a launcher would, so quoting is checked by a round trip
 * to the original path, not only by exact strings.
 */
#include "platform/platform.h"
#include "../support/files.h"
#include "../support/scoped_env.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace nubivex {
namespace {

using test_support::ReadWholeFile;
using test_support::ScopedEnv;

namespace fs = std::filesystem;

// A uniquely named scratch folder that is removed with everything in it when the object goes out
// of scope.
class TempDir {
 public:
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "nubivex-platform-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so templ holds the real name on success. On failure,
    // path_ stays empty.
    if (::mkdtemp(templ.data())) path_ = templ;
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal into ec instead of throwing from the
    // destructor.
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(Platform, ExecutablePathAndFolder) {
  const std::string path = ExecutablePath();
  ASSERT_FALSE(path.empty());
  // The path must be fully resolved through symlinks, just as the canonical form of /proc/self/exe
  // is.
  EXPECT_EQ(path, fs::canonical("/proc/self/exe").string());
  EXPECT_EQ(fs::path(path).filename(), "test_platform");
  EXPECT_EQ(ExecutableDir(), fs::path(path).parent_path().string());
  EXPECT_NE(ExecutableDir().back(), '/');
}

// FitUserName keeps a name only if its bytes plus a terminator fit 50 bytes; otherwise it drops
// the whole name rather than cutting it. So 49 bytes pass and 50 give "". Multi-byte text counts
// in bytes: 16 + 12 = 28 passes, and 17 × 3 = 51 fails.
TEST(Platform, UserNameBufferRule) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"alice", "alice"},
      {std::string(49, 'n'), std::string(49, 'n')},  // fits with its terminator
      {std::string(50, 'n'), ""},
      {std::string(300, 'n'), ""},
      {"\xE5\xBC\xA0\xE4\xB8\x89", "\xE5\xBC\xA0\xE4\xB8\x89"},  // counted in bytes
      {std::string(16, 'x') + std::string(12, '\xE4'), std::string(16, 'x') + std::string(12, '\xE4')},
      {std::string(17 * 3, '\xE4'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    EXPECT_EQ(FitUserName(c.name), c.expected);
  }
}

TEST(Platform, UserNameComesFromThePasswordDatabase) {
  const passwd* pw = ::getpwuid(::getuid());
  if (!pw) {
    EXPECT_EQ(ReadUserName(), "");
    return;
  }
  const std::string name = pw->pw_name;
  // The expected name goes through the same under-50-byte rule as FitUserName.
  EXPECT_EQ(ReadUserName(), name.size() < 50 ? name : "");
  // The environment plays no part.
  ScopedEnv user("USER", "somebody-else");
  ScopedEnv logname("LOGNAME", "somebody-else");
  // Setting USER and LOGNAME to another name must not change the result.
  EXPECT_EQ(ReadUserName(), name.size() < 50 ? name : "");
}

TEST(Platform, FileVersionAndTrim) {
  EXPECT_EQ(ReadFileVersion(), "1.1.0.0");
  std::vector<std::string> garbage(10000, std::string(100, 'x'));
  garbage.clear();
  garbage.shrink_to_fit();
  // Called after a large allocation is freed, and twice in a row. The test only requires that
  // these calls return.
  TrimWorkingSet();  // must simply be safe to call at any time
  TrimWorkingSet();
}

// XDG_CONFIG_HOME is used only when it is an absolute path. When it is unset, empty or relative,
// the result is $HOME/.config.
TEST(Platform, UserConfigHomeRules) {
  TempDir tmp;
  const std::string home = tmp.path() + "/home";
  ScopedEnv homeEnv("HOME", home.c_str());
  struct Case {
    const char* xdg;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/somewhere/config", "/somewhere/config"},
      {nullptr, home + "/.config"},
      {"", home + "/.config"},
      {"relative/config", home + "/.config"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "<unset>");
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(UserConfigHome(), c.expected);
  }
  // Without HOME, the password database's home folder.
  ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
  ScopedEnv noHome("HOME", nullptr);
  // This is checked only when the password database has an absolute home folder for the user.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    EXPECT_EQ(UserConfigHome(), std::string(pw->pw_dir) + "/.config");
  }
}

TEST(Platform, WriteFileAtomically) {
  TempDir tmp;
  const std::string path = tmp.path() + "/a/b/file.txt";
  // The parent folders a/b do not exist yet, so the write must create them.
  ASSERT_TRUE(WriteFileAtomically(path, "one"));  // folders are created
  EXPECT_EQ(ReadWholeFile(path), "one");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  // The length 9 keeps the embedded NUL, so the contents must be written byte for byte, not as a C
  // string.
  ASSERT_TRUE(WriteFileAtomically(path, std::string("two\0three", 9)));
  EXPECT_EQ(ReadWholeFile(path), std::string("two\0three", 9));
  // The owner-only permissions set before the rewrite must survive it.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WriteFileAtomically(path, ""));
  EXPECT_EQ(fs::file_size(path), 0u);
  // Only the file itself is left: no temporary files.
  int entries = 0;
  // Only the target file may remain in the folder, with no temporary file left beside it.
  for (const auto& e : fs::directory_iterator(tmp.path() + "/a/b")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  // A folder in the way: failure, and the folder is untouched.
  fs::create_directories(tmp.path() + "/dir/sub");
  // When a directory sits at the target path, the write fails and the directory's contents stay.
  // An empty path fails as well.
  EXPECT_FALSE(WriteFileAtomically(tmp.path() + "/dir", "x"));
  EXPECT_TRUE(fs::is_directory(tmp.path() + "/dir/sub"));
  EXPECT_FALSE(WriteFileAtomically("", "x"));
}

// Reads an Exec value back the way a launcher does: first the desktop-entry string escapes, then the
// command-line quoting, then %% -> %. Returns the arguments.
std::vector<std::string> ParseExec(const std::string& value) {
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char n = value[++i];
      unescaped += n == 's' ? ' ' : n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
    } else {
      unescaped += value[i];
    }
  }
  std::vector<std::string> args;
  std::string cur;
  bool inArg = false, quoted = false;
  for (std::size_t i = 0; i < unescaped.size(); ++i) {
    const char c = unescaped[i];
    if (quoted) {
      if (c == '\\' && i + 1 < unescaped.size() && std::string_view("\"`$\\").find(unescaped[i + 1]) != std::string_view::npos) {
        cur += unescaped[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        cur += c;
      }
    } else if (c == '"') {
      // An opening quote starts an argument, so "" still yields an empty argument.
      quoted = inArg = true;
    } else if (c == ' ') {
      if (inArg) args.push_back(cur);
      cur.clear();
      inArg = false;
    } else {
      // Outside quotes a reserved character would be an error; none may appear.
      EXPECT_EQ(std::string_view("\t\n\"'\\><~|&;$*?#()`").find(c), std::string_view::npos) << value;
      cur += c;
      inArg = true;
    }
  }
  EXPECT_FALSE(quoted) << value;
  if (inArg) args.push_back(cur);
  for (std::string& a : args) {
    std::string out;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] == '%') {
        // Each % must be doubled. The ++i skips the first of the pair, and the second one is
        // written out.
        EXPECT_TRUE(i + 1 < a.size() && a[i + 1] == '%') << "lone % in " << value;
        ++i;
      }
      out += a[i];
    }
    a = out;
  }
  return args;
}

TEST(Autostart, ExecValueQuoting) {
  struct Case {
    std::string path;
    std::string exec;  // the exact value where it matters
  };
  const std::vector<Case> cases = {
      {"/usr/bin/nubivex", "/usr/bin/nubivex"},
      {"/opt/My Apps/nubivex", "\"/opt/My Apps/nubivex\""},
      {"/opt/100%/nubivex", "/opt/100%%/nubivex"},
      {"/opt/a\\b/nubivex", "\"/opt/a\\\\\\\\b/nubivex\""},  // four backslashes for one
      {"/opt/say \"hi\"/nubivex", "\"/opt/say \\\\\"hi\\\\\"/nubivex\""},
      {"/opt/$HOME/`x`/nubivex", ""},
      {"/opt/it's (new) & more; ~ * ? # < > |/nubivex", ""},
      {"/opt/\xE5\xA4\xA9\xE6\xB0\x94 app/nubivex", ""},  // 天气
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string exec = DesktopExecValue(c.path);
    if (!c.exec.empty()) {
      EXPECT_EQ(exec, c.exec);
    }
    // The round trip must yield exactly one argument, equal to the path.
    EXPECT_EQ(ParseExec(exec), std::vector<std::string>{c.path});
  }
  EXPECT_EQ(DesktopExecValue(""), "");
  EXPECT_EQ(DesktopExecValue("/opt/line\nbreak/nubivex"), "");
  EXPECT_EQ(DesktopExecValue("/opt/tab\there"), "");
}

TEST(Autostart, CreateExistsRemove) {
  TempDir tmp;
  const std::string config = tmp.path() + "/config";
  ScopedEnv xdg("XDG_CONFIG_HOME", config.c_str());
  const std::string entry = config + "/autostart/Nubivex.desktop";
  EXPECT_EQ(AutostartEntryPath(), entry);
  EXPECT_FALSE(AutostartEntryExists());
  // Removing an entry that is not there counts as success.
  EXPECT_TRUE(RemoveAutostartEntry());  // nothing to remove is no failure

  ASSERT_TRUE(CreateAutostartEntry());  // the autostart folder is created
  EXPECT_TRUE(AutostartEntryExists());
  const std::string content = ReadWholeFile(entry);
  EXPECT_EQ(content.rfind("[Desktop Entry]\n", 0), 0u);
  // The icon is the installed theme's, by the application id; the comment says what the program is.
  for (const std::string line :
       {"Type=Application", "Name=Nubivex", "Icon=io.github.tolmar.Nubivex", "Terminal=false",
        "Comment=Live weather, forecasts and weather alarms for one place",
        "Comment[zh_CN]=一个地方的实时天气、天气预报和气象预警"}) {
    EXPECT_NE(content.find("\n" + line + "\n"), std::string::npos) << line;
  }
  const std::size_t execAt = content.find("\nExec=");
  ASSERT_NE(execAt, std::string::npos);
  // The 6 is the length of "\nExec="; the value runs to the next newline.
  const std::string execValue = content.substr(execAt + 6, content.find('\n', execAt + 6) - execAt - 6);
  EXPECT_EQ(ParseExec(execValue), std::vector<std::string>{ExecutablePath()});

  // A program in a folder with a space in its name.
  const std::string spaced = tmp.path() + "/My Programs/nubivex";
  // The entry is rewritten in place, and its Exec value must now give back the spaced path.
  ASSERT_TRUE(CreateAutostartEntryFor(spaced));  // replaces the entry
  const std::string again = ReadWholeFile(entry);
  const std::size_t at = again.find("\nExec=");
  EXPECT_EQ(ParseExec(again.substr(at + 6, again.find('\n', at + 6) - at - 6)), std::vector<std::string>{spaced});

  EXPECT_TRUE(RemoveAutostartEntry());
  EXPECT_FALSE(AutostartEntryExists());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(RemoveAutostartEntry());

  // Any file of that name counts, whatever it holds: only existence is looked at.
  fs::create_directories(config + "/autostart");
  // A file written by something else counts as an entry. A path with a newline makes creation fail
  // without touching that file.
  std::ofstream(entry) << "made by something else";
  EXPECT_TRUE(AutostartEntryExists());
  EXPECT_FALSE(CreateAutostartEntryFor("/bad\npath"));
  EXPECT_EQ(ReadWholeFile(entry), "made by something else");
}

}  // namespace
}  // namespace nubivex
