#include "platform/single_instance.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace nubivex {
namespace {

// Every test takes names of its own, so that parallel test runs (and a real running copy) never meet.
std::string UniqueName() {
  static std::atomic<int> counter{0};
  return "_Nubievx_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// Blocks until the pipe's write end is closed (by every holder) or a byte arrives.
char WaitOnPipe(int fd) {
  char c = 0;
  while (true) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? c : 0;
  }
}

TEST(SingleInstance, OneClaimPerName) {
  const std::string name = UniqueName();
  SingleInstance first(name);
  EXPECT_FALSE(first.Claimed());
  EXPECT_EQ(first.ListenFd(), -1);
  ASSERT_TRUE(first.TryClaim());
  EXPECT_TRUE(first.TryClaim());  // claiming again is harmless
  EXPECT_GE(first.ListenFd(), 0);

  SingleInstance second(name);
  EXPECT_FALSE(second.TryClaim());
  EXPECT_EQ(second.ListenFd(), -1);

  SingleInstance other(UniqueName());  // another name is another lock
  EXPECT_TRUE(other.TryClaim());

  first.Release();
  EXPECT_TRUE(second.TryClaim());
  EXPECT_FALSE(first.TryClaim());
}

TEST(SingleInstance, ListeningSocketIsNonBlockingAndNotInherited) {
  SingleInstance lock(UniqueName());
  ASSERT_TRUE(lock.TryClaim());
  EXPECT_TRUE(::fcntl(lock.ListenFd(), F_GETFD) & FD_CLOEXEC);
  EXPECT_TRUE(::fcntl(lock.ListenFd(), F_GETFL) & O_NONBLOCK);
}

// A program started by the owner (say, a browser) must not keep the lock alive after the owner lets go.
TEST(SingleInstance, StartedProgramsDoNotHoldTheLock) {
  const std::string name = UniqueName();
  auto owner = std::make_unique<SingleInstance>(name);
  ASSERT_TRUE(owner->TryClaim());
  pid_t child = 0;
  char arg0[] = "sleep", arg1[] = "60";
  char* argv[] = {arg0, arg1, nullptr};
  ASSERT_EQ(::posix_spawn(&child, "/bin/sleep", nullptr, nullptr, argv, environ), 0);
  owner.reset();
  SingleInstance next(name);
  EXPECT_TRUE(next.TryClaim());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// Two copies started at the same instant: exactly one wins, every time.
TEST(SingleInstance, SimultaneousClaimsHaveExactlyOneWinner) {
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const std::string name = UniqueName();
    int go[2], results[2], hold[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(results), 0);
    ASSERT_EQ(::pipe(hold), 0);
    pid_t pids[2];
    for (pid_t& pid : pids) {
      pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(go[1]);
        ::close(results[0]);
        ::close(hold[1]);
        WaitOnPipe(go[0]);  // both start together when the parent closes the pipe
        SingleInstance lock(name);
        const char won = lock.TryClaim() ? '1' : '0';
        if (::write(results[1], &won, 1) != 1) ::_exit(2);
        WaitOnPipe(hold[0]);  // keep the lock until the parent has both answers
        ::_exit(0);
      }
    }
    ::close(go[0]);
    ::close(results[1]);
    ::close(hold[0]);
    ::close(go[1]);  // go
    const char a = WaitOnPipe(results[0]);
    const char b = WaitOnPipe(results[0]);
    EXPECT_TRUE((a == '1' && b == '0') || (a == '0' && b == '1')) << a << b;
    ::close(hold[1]);
    ::close(results[0]);
    for (pid_t pid : pids) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Both are gone: the name is free again.
    SingleInstance after(name);
    EXPECT_TRUE(after.TryClaim());
  }
}

// The lock goes with its owner, even when the owner is killed without a chance to clean up.
TEST(SingleInstance, ClaimIsFreedWhenTheOwnerIsKilled) {
  const std::string name = UniqueName();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ready[0]);
    SingleInstance lock(name);
    const char ok = lock.TryClaim() ? '1' : '0';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
    while (true) ::pause();
  }
  ::close(ready[1]);
  ASSERT_EQ(WaitOnPipe(ready[0]), '1');
  ::close(ready[0]);
  SingleInstance mine(name);
  EXPECT_FALSE(mine.TryClaim());
  EXPECT_TRUE(SingleInstance::AskRunningInstanceToShow(name));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_TRUE(mine.TryClaim());
}

TEST(SingleInstance, ShowRequests) {
  const std::string name = UniqueName();
  EXPECT_FALSE(SingleInstance::AskRunningInstanceToShow(name));  // nobody there

  SingleInstance lock(name);
  ASSERT_TRUE(lock.TryClaim());
  EXPECT_FALSE(lock.TakeShowRequests());  // nothing pending: returns at once

  EXPECT_TRUE(SingleInstance::AskRunningInstanceToShow(name));
  EXPECT_TRUE(lock.TakeShowRequests());
  EXPECT_FALSE(lock.TakeShowRequests());

  // Several requests before the owner looks: one answer for all of them.
  EXPECT_TRUE(SingleInstance::AskRunningInstanceToShow(name));
  EXPECT_TRUE(SingleInstance::AskRunningInstanceToShow(name));
  EXPECT_TRUE(lock.TakeShowRequests());
  EXPECT_FALSE(lock.TakeShowRequests());

  // Other messages, and a caller that says nothing at all, show nothing.
  const auto sendRaw = [&](const std::string& msg) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string full = name + "-" + std::to_string(::getuid());
    std::memcpy(addr.sun_path + 1, full.data(), full.size());
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + full.size());
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len), 0);
    if (!msg.empty()) {
      EXPECT_EQ(::send(fd, msg.data(), msg.size(), MSG_NOSIGNAL), static_cast<ssize_t>(msg.size()));
    }
    ::close(fd);
  };
  for (const std::string& msg : std::vector<std::string>{"", "hide\n", "showw\n", "sho", std::string(200, 's')}) {
    SCOPED_TRACE(msg);
    sendRaw(msg);
    EXPECT_FALSE(lock.TakeShowRequests());
  }
  sendRaw("show");  // without the line end
  EXPECT_TRUE(lock.TakeShowRequests());

  lock.Release();
  EXPECT_FALSE(SingleInstance::AskRunningInstanceToShow(name));
  EXPECT_FALSE(lock.TakeShowRequests());
}

}  // namespace
}  // namespace nubivex
