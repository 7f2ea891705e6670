#include "platform/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace nubivex {

namespace {

// Abstract socket address: a leading NUL, then the name and the user's id. Abstract names live in the network
// namespace, not in the file system, so nothing is left behind and no stale file can block a new start.
socklen_t MakeAddress(const std::string& name, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::string full = name + "-" + std::to_string(::getuid());
  if (full.size() > sizeof addr.sun_path - 1) full.resize(sizeof addr.sun_path - 1);
  std::memcpy(addr.sun_path + 1, full.data(), full.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + full.size());
}

// Abstract sockets have no file permissions: anyone on the machine can connect, so only requests from our own
// user are honoured.
bool PeerIsSameUser(int fd) {
  ucred cred {};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// Reads the short message of one connection, waiting at most `timeoutMs` in all.
std::string ReadMessage(int fd, int timeoutMs) {
  std::string msg;
  char buf[32];
  while (msg.size() < 64) {
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    msg.append(buf, static_cast<std::size_t>(n));
    if (msg.find('\n') != std::string::npos) break;
  }
  return msg;
}

}  // namespace

SingleInstance::SingleInstance(std::string name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() { Release(); }

bool SingleInstance::TryClaim() {
  if (fd_ >= 0) return true;
  // Close-on-exec: a program we start (a browser for a web address) must not inherit the lock and keep it
  // after we are gone.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;  // no lock to be had at all: go on unguarded rather than never start
  sockaddr_un addr;
  const socklen_t len = MakeAddress(name_, addr);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
    const bool heldElsewhere = errno == EADDRINUSE;
    ::close(fd);
    return !heldElsewhere;
  }
  // The name is ours from the bind on; a failed listen only means that show requests cannot reach us.
  ::listen(fd, 16);
  fd_ = fd;
  return true;
}

bool SingleInstance::TakeShowRequests() {
  if (fd_ < 0) return false;
  bool show = false;
  while (true) {
    const int conn = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;  // EAGAIN: nothing more waiting
    }
    if (PeerIsSameUser(conn)) {
      const std::string msg = ReadMessage(conn, 500);
      if (msg == "show\n" || msg == "show") show = true;
    }
    ::close(conn);
  }
  return show;
}

void SingleInstance::Release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool SingleInstance::AskRunningInstanceToShow(const std::string& name) {
  // Non-blocking: a copy that is hung with a full backlog must not hang this one too.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr;
  const socklen_t len = MakeAddress(name, addr);
  int rc;
  do {
    rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len);
  } while (rc != 0 && errno == EINTR);
  bool ok = rc == 0 && PeerIsSameUser(fd);
  if (ok) {
    constexpr std::string_view kMessage = "show\n";
    ok = ::send(fd, kMessage.data(), kMessage.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(kMessage.size());
  }
  ::close(fd);
  return ok;
}

}  // namespace nubivex
