// nubivex-fake-service as a program: it tells its port, serves, misbehaves as told on its command line, and
// ends cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "raw_http.h"
#include "../support/weather_records.h"

// environ is handed to posix_spawn, so the child runs with the test's own environment.
extern char** environ;

namespace nubivex {
namespace {

// The program under test is looked up in the build's binary directory.
const std::string kProgram = std::string(NUBIVEX_BINARY_DIR) + "/bin/nubivex-fake-service";

// The running program with its stdout on a pipe.
class Program {
 public:
  // The child's stdout becomes the write end of a pipe and its stderr goes to /dev/null, so the
  // test reads only what the program prints on stdout.
  explicit Program(const std::vector<std::string>& args) {
    int fds[2];
    // If the pipe cannot be made, no process starts and both pid_ and out_ stay -1.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The dup2 copy on descriptor 1 does not carry O_CLOEXEC, so in the child only stdout survives
    // exec while both original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, kProgram.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent closed its write end above, so the child holds the only writer and a read on out_
    // returns 0 once the child has ended.
    out_ = fds[0];
  }
  // If End was never called, the child is killed with SIGKILL and reaped here; End sets pid_ to
  // -1, so this step is then skipped.
  ~Program() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  // The first line it prints, waiting up to ten seconds; "" when none comes (or it ended first).
  std::string FirstLine() {
    // Bytes are read one at a time so nothing after the newline is taken from the pipe; a second
    // call returns the next line, which the control-port test relies on.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{out_, POLLIN, 0};
      // A 100 ms poll lets the loop check the deadline; a timeout or an error just tries again.
      if (::poll(&p, 1, 100) <= 0) continue;
      char c;
      // A read of 0 means end of file, which happens when the child has ended; the loop stops and
      // "" is returned.
      if (::read(out_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    // This is also reached when the deadline passes in the middle of a line; the partial text is
    // dropped.
    return {};
  }

  // Exit status after SIGTERM (or, with signal 0, after it ends on its own).
  int End(int signal = SIGTERM) {
    // With signal 0 nothing is sent, and the call only waits.
    if (signal) ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A death by signal N maps to 128 + N, shell style; for example SIGKILL (9) gives 137, while a
    // program that handles SIGTERM and exits 0 gives 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

int PortOf(const std::string& line) {
  const std::string prefix = "listening on 127.0.0.1:";
  // rfind at position 0 is a starts-with test.
  if (line.rfind(prefix, 0) != 0) return -1;
  return std::stoi(line.substr(prefix.size()));
}

TEST(FakeServiceProgram, ServesOnAFreePortAndEndsOnSigterm) {
  // Port 0 lets the program pick a free port, which it reports on its first line.
  Program p({"--root", testing::kServiceFixtures, "--port", "0"});
  const int port = PortOf(p.FirstLine());
  ASSERT_GT(port, 0);
  const testing::RawAnswer a = testing::RawGet(port, "/weather15d/101280101.shtml");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, testing::ReadFixture("web/weather15d/101280101.shtml"));
  EXPECT_EQ(p.End(), 0);
}

TEST(FakeServiceProgram, MisbehavesAsToldOnItsCommandLine) {
  // Each --misbehave value is path=mode, and a trailing * matches every path under that prefix.
  Program p({"--root", testing::kServiceFixtures, "--misbehave", "/sk_2d/*=status:503", "--misbehave",
             "/search=close"});
  const int port = PortOf(p.FirstLine());
  ASSERT_GT(port, 0);
  EXPECT_EQ(testing::RawGet(port, "/sk_2d/101010100.html").status, 503);
  // The close mode sends no status line, which RawGet reports as 0.
  EXPECT_EQ(testing::RawGet(port, "/search?cityname=%E5%8C%97%E4%BA%AC").status, 0);
  EXPECT_EQ(testing::RawGet(port, "/dingzhi/101010100.html").status, 200);
  EXPECT_EQ(p.End(), 0);
}

TEST(FakeServiceProgram, AControlPortTakesTheServiceDownAndBack) {
  Program p({"--root", testing::kServiceFixtures, "--control-port", "0"});
  const int port = PortOf(p.FirstLine());
  ASSERT_GT(port, 0);
  // A second printed line gives the control port.
  const std::string second = p.FirstLine();
  const std::string prefix = "control on 127.0.0.1:";
  ASSERT_EQ(second.rfind(prefix, 0), 0u) << second;
  const int control = std::stoi(second.substr(prefix.size()));
  EXPECT_EQ(testing::RawGet(control, "/down").status, 200);
  // While the service is down its port gives no answer, so the status is 0.
  EXPECT_EQ(testing::RawGet(port, "/sk_2d/101010100.html").status, 0);
  EXPECT_EQ(testing::RawGet(control, "/up").status, 200);
  EXPECT_EQ(testing::RawGet(port, "/sk_2d/101010100.html").status, 200);
  EXPECT_EQ(p.End(), 0);
}

TEST(FakeServiceProgram, BadCommandLinesExitTwo) {
  // The cases cover a missing --root, a flag without its value, an out-of-range or non-numeric
  // port, a rule without '=', an unknown mode, an unknown flag and a negative control port.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--port", "0"},
      {"--root"},
      {"--root", "x", "--port", "70000"},
      {"--root", "x", "--port", "abc"},
      {"--root", "x", "--misbehave", "/a"},
      {"--root", "x", "--misbehave", "/a=sometimes"},
      {"--root", "x", "--bogus", "1"},
      {"--root", "x", "--control-port", "-1"},
  };
  for (const auto& args : cases) {
    std::string joined;
    // Brackets around each argument make an empty argument list visible in the trace.
    for (const auto& a : args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    Program p(args);
    EXPECT_EQ(p.FirstLine(), "");
    // The program must end by itself with exit status 2, so End(0) only waits.
    EXPECT_EQ(p.End(0), 2);
  }
}

}  // namespace
}  // namespace nubivex
