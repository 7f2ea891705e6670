#pragma once
// A stand-in for the weather service: serves a folder of recorded responses on 127.0.0.1 to whatever asks,
// records every request exactly as it arrived, and misbehaves on request (slow, failing, cut short, too big,
// silent) so the failure paths can be exercised. One server answers for the data, web and search hosts.
//
// Folder layout (query strings are ignored except the search's cityname):
//   /sk_2d/<f>, /dingzhi/<f>                  -> ROOT/data/sk_2d/<f>, ROOT/data/dingzhi/<f>
//   /weather1d/<f>, /weather/<f>, /weather15d/<f> -> ROOT/web/<dir>/<f>
//   /search?cityname=W                         -> ROOT/search/<W decoded>.txt
// Nothing outside ROOT is ever served.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nubivex {

struct RecordedRequest {
  std::string method;
  std::string path;    // decoded, without the query
  std::string query;   // as sent, after "?"
  std::string target;  // the request line's target, as sent
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they were sent

  // Value of the first header of that name (ASCII case ignored), or "" when absent.
  std::string Header(std::string_view name) const;
};

struct Misbehaviour {
  enum class Kind {
    kNone,      // serve normally
    kDelay,     // wait `value` milliseconds, then serve normally
    kStatus,    // answer with status `value` and a small HTML body
    kHtml,      // status 200 with an HTML error page instead of the document
    kTruncate,  // a complete answer holding the first half of the document
    kCut,       // announce the whole document, send half of it, then close the connection
    kOversize,  // the document padded to 9 MiB
    kEmpty,     // status 200, empty body
    kClose,     // close the connection without answering
    kStall,     // answer nothing and keep the connection open, until the client leaves, the rule for the path
                // changes (then the new rule answers) or the service stops or goes down
  };
  Kind kind = Kind::kNone;
  int value = 0;
};

// "delay:MS", "status:N", "html", "truncate", "cut", "oversize", "empty", "close", "stall" (or "none", also
// spelled "normal"); nullopt otherwise.
std::optional<Misbehaviour> ParseMisbehaviour(std::string_view mode);

inline constexpr std::size_t kOversizeBytes = 9u * 1024u * 1024u;

class FakeService {
 public:
  explicit FakeService(std::filesystem::path root);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // Listens on 127.0.0.1:port (0: a free port) and serves on background threads. False when it cannot bind.
  bool Start(int port = 0);
  // Ends any pending delay or stall at once, stops listening and waits for the serving threads. Start(Port())
  // listens again on the same port, with the same rules: the service went down and came back.
  void Stop();
  bool Running() const;
  int Port() const;
  std::string Address() const;  // "127.0.0.1:PORT", usable as a host in the program's settings

  // Path is matched exactly ("/sk_2d/101010100.html", "/search"), or as a prefix when it ends with '*'
  // ("/weather*"); an exact rule wins over a prefix, a longer prefix over a shorter one.
  void Misbehave(const std::string& path, Misbehaviour how);
  bool Misbehave(const std::string& path, std::string_view mode);  // false for an unknown mode
  void ClearMisbehaviour();

  std::vector<RecordedRequest> Requests() const;
  std::size_t RequestCount() const;
  void ClearRequests();
  // Waits until at least `count` requests have been recorded; false when the time runs out first.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

  // The file that answers a decoded request path (and, for /search, the decoded cityname), or nullopt when the
  // path is not one the service knows or would lead outside the root.
  std::optional<std::filesystem::path> FileFor(std::string_view path, std::string_view cityname = {}) const;

 private:
  void Configure();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A second listener on 127.0.0.1 through which another process (an end-to-end test) changes a running service.
// It stays up while the service is down, which is why it is not on the service's own port. Any method; each
// answer is 200 with "ok" (or a number), or 400 with the reason:
//   /mode?path=P&mode=M   FakeService::Misbehave(P, M)
//   /clear                FakeService::ClearMisbehaviour()
//   /down                 the service stops listening: connections to its port are refused
//   /up                   the service listens again on the same port
//   /requests             how many requests the service has recorded
// Its own requests are not recorded. Threads: its handlers run on its own serving threads; the service's
// methods it calls are safe from any thread.
class FakeServiceControl {
 public:
  explicit FakeServiceControl(FakeService& service);
  ~FakeServiceControl();
  FakeServiceControl(const FakeServiceControl&) = delete;
  FakeServiceControl& operator=(const FakeServiceControl&) = delete;

  bool Start(int port = 0);  // false when it cannot bind
  void Stop();
  int Port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nubivex
