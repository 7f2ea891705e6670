#pragma once
// One running copy per user. The claim is an abstract Unix socket bound to a per-user name: binding is atomic,
// so of two copies started at the same instant exactly one wins, and the kernel drops the name when its owner
// dies, however it dies. The socket also carries the one request a second copy makes: "show".
#include <string>

namespace nubivex {

inline constexpr const char* kSingleInstanceName = "_Nubievx_tolmar_Apps_";

class SingleInstance {
 public:
  // `name` is the lock's name; the user's id is added to it, so every user has a lock of their own.
  explicit SingleInstance(std::string name = kSingleInstanceName);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // False when another process holds the lock. True when this process now holds it (or already did), and also
  // when the system offers no such lock at all: then Claimed() is false and the program runs unguarded, as a
  // failure to create the lock has always been ignored.
  bool TryClaim();
  bool Claimed() const { return fd_ >= 0; }
  // The listening socket (non-blocking, close-on-exec) while claimed, else -1. Watch it for readability; on
  // each wake-up call TakeShowRequests().
  int ListenFd() const { return fd_; }
  // Accepts every pending connection and reads its message. True when at least one of them, from a process of
  // the same user, asked for "show". Never blocks for long.
  bool TakeShowRequests();
  // Lets go of the lock (also done by the destructor and by the process's end).
  void Release();

  // Asks the copy that holds the lock to show its window: connects, sends "show\n", closes. False when nobody
  // holds the lock.
  static bool AskRunningInstanceToShow(const std::string& name = kSingleInstanceName);

 private:
  std::string name_;
  int fd_ = -1;
};

}  // namespace nubivex
