#include "fake_service/fake_service.h"

#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace nubivex {

namespace fs = std::filesystem;

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // The size check must come first, because the three-iterator std::equal reads a.size()
  // characters of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast to unsigned char keeps std::tolower defined for bytes above 127.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Strips only spaces and tabs from both ends; an all-blank input becomes empty.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The header lines of a raw request head, in the order they came.
std::vector<std::pair<std::string, std::string>> HeadersOf(std::string_view raw) {
  std::vector<std::pair<std::string, std::string>> headers;
  // Cutting at the blank line keeps any body bytes that were read along with the head from being
  // parsed as headers.
  const std::size_t end = raw.find("\r\n\r\n");
  if (end != std::string_view::npos) raw = raw.substr(0, end);
  // Example: "GET / HTTP/1.1\r\nHost: a\r\n\r\n" is cut to "GET / HTTP/1.1\r\nHost: a", pos
  // becomes 16, next is npos, and the line "Host: a" yields {"Host", "a"}; pos = npos then ends
  // the loop.
  std::size_t pos = raw.find("\r\n");  // skip the request line
  while (pos != std::string_view::npos) {
    pos += 2;
    const std::size_t next = raw.find("\r\n", pos);
    const std::string_view line = raw.substr(pos, next == std::string_view::npos ? raw.npos : next - pos);
    // Lines without a colon are skipped, and only the first colon splits, so "Host: a:80" gives
    // the value "a:80".
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      headers.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
    }
    pos = next;
  }
  return headers;
}

// A socket stream that keeps a copy of what it reads (for the exact header order) and can be told to send
// nothing at all, or only part of a body.
class RecordingStream : public httplib::Stream {
 public:
  RecordingStream(int sock, int timeoutMs) : sock_(sock), timeoutMs_(timeoutMs) {}

  // POLLHUP also counts as ready, so a closed peer makes recv return 0 instead of waiting out the
  // timeout.
  bool is_readable() const override { return Wait(POLLIN); }
  bool is_writable() const override { return Wait(POLLOUT); }

  ssize_t read(char* ptr, size_t size) override {
    if (!is_readable()) return -1;
    const ssize_t n = ::recv(sock_, ptr, size, 0);
    // Appending stops once 64 KiB are kept, but the chunk that crosses the limit is kept whole.
    if (n > 0 && raw_.size() < kRawLimit) raw_.append(ptr, static_cast<size_t>(n));
    return n;
  }

  ssize_t write(const char* ptr, size_t size) override {
    // Once silenced, every write fails, so the library abandons the response and the client gets
    // no bytes.
    if (silent_) return -1;
    std::size_t allowed = size;
    bool cutNow = false;
    // The budget counts only writes after the one that carried the header terminator. Example:
    // with a budget of 500 and an 800-byte write, 500 bytes are sent, the budget drops to 0 and -1
    // is returned; later writes send nothing.
    if (bodyBudget_ && headersSent_) {
      allowed = std::min(size, *bodyBudget_);
      *bodyBudget_ -= allowed;
      cutNow = allowed < size;
    }
    std::size_t sent = 0;
    while (sent < allowed) {
      if (!is_writable()) return -1;
      // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE.
      const ssize_t n = ::send(sock_, ptr + sent, allowed - sent, MSG_NOSIGNAL);
      if (n <= 0) return -1;
      sent += static_cast<size_t>(n);
    }
    if (!headersSent_ && std::string_view(ptr, size).find("\r\n\r\n") != std::string_view::npos) {
      headersSent_ = true;
    }
    // Failing after a cut makes the library stop writing, so the connection closes short of the
    // announced length.
    if (cutNow) return -1;
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
  socket_t socket() const override { return sock_; }

  const std::string& Raw() const { return raw_; }
  void SendNothing() { silent_ = true; }
  void LimitBody(std::size_t bytes) { bodyBudget_ = bytes; }

 private:
  static constexpr std::size_t kRawLimit = 64 * 1024;

  bool Wait(short events) const {
    pollfd p{sock_, events, 0};
    return ::poll(&p, 1, timeoutMs_) > 0 && (p.revents & (events | POLLHUP)) != 0;
  }

  // Handles IPv4 only; on failure, ip and port keep whatever values the caller passed in.
  void Address(bool local, std::string& ip, int& port) const {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    const int rc = local ? ::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len)
                         : ::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len);
    if (rc != 0 || addr.sin_family != AF_INET) return;
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr.sin_addr, buf, sizeof buf);
    ip = buf;
    port = ntohs(addr.sin_port);
  }

  int sock_;
  int timeoutMs_;
  std::string raw_;
  bool silent_ = false;
  bool headersSent_ = false;
  std::optional<std::size_t> bodyBudget_;
};

// Each serving thread sees only the stream of the connection it is handling, and sees null outside
// process_and_close_socket, so handlers check it first.
thread_local RecordingStream* tCurrentStream = nullptr;

// One request per connection, each read through a RecordingStream.
class RecordingServer : public httplib::Server {
 private:
  // Takes the place of the library's per-socket loop: it serves a single request with 5-second
  // socket waits, then shuts the socket down and closes it.
  bool process_and_close_socket(socket_t sock) override {
    RecordingStream stream(sock, 5000);
    tCurrentStream = &stream;
    bool closed = false;
    const bool ok = process_request(stream, true, closed, nullptr);
    // Cleared before the stack stream is destroyed, so no handler can reach a dangling pointer.
    tCurrentStream = nullptr;
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
  }
};

// Example: (404, "Not Found") gives "404 Not Found" as both the title and the heading.
std::string SmallPage(int status, std::string_view text) {
  std::ostringstream out;
  out << "<!DOCTYPE html>\n<html><head><title>" << status << ' ' << text << "</title></head>\n<body><h1>"
      << status << ' ' << text << "</h1></body></html>\n";
  return out.str();
}

// Binary mode keeps the bytes as stored; the result is false when the file cannot be opened.
bool ReadWholeFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  out = std::move(buf).str();
  return static_cast<bool>(in) || in.eof();
}

// One path segment naming a file: nothing that could climb out of its folder.
bool IsPlainName(std::string_view name) {
  // Any ".." substring is refused, so "a..b" fails too; so do '/', '\\' and NUL. The explicit
  // length 3 is what puts the NUL into the set.
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find("..") != std::string_view::npos) return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Binds `server` to 127.0.0.1 (`port`, or a free port for 0) and runs its loop on `listener`; `ended` turns true
// when the loop returns. Gives the bound port, or -1. The library only honours stop() once its loop runs, so
// this waits for that: a Stop right after Start works.
int ListenOnLoopback(httplib::Server& server, int port, std::thread& listener, std::atomic<bool>& ended) {
  // Port 0 lets the library pick a free port and return it; a failed bind gives -1.
  const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                              : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) return -1;
  ended = false;
  // The thread holds references to server and ended, so both must outlive it; the Stop methods
  // join it.
  listener = std::thread([&server, &ended] {
    server.listen_after_bind();
    ended = true;
  });
  while (!server.is_running() && !ended) std::this_thread::yield();
  return server.is_running() ? bound : -1;
}

}  // namespace

// Linear search in arrival order. An absent header and a present but empty one both give "".
std::string RecordedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreCase(key, name)) return value;
  }
  return {};
}

std::optional<Misbehaviour> ParseMisbehaviour(std::string_view mode) {
  using K = Misbehaviour::Kind;
  static const std::map<std::string_view, K> kPlain = {
      {"none", K::kNone},     {"html", K::kHtml},   {"truncate", K::kTruncate}, {"cut", K::kCut},
      {"oversize", K::kOversize}, {"empty", K::kEmpty}, {"close", K::kClose},  {"stall", K::kStall},
      {"normal", K::kNone}};
  // The plain words carry value 0.
  if (const auto it = kPlain.find(mode); it != kPlain.end()) return Misbehaviour{it->second, 0};
  // Example: "delay:250" splits into "delay" and "250" and yields {kDelay, 250}. "delay:-1",
  // "status:99", "delay:" and "delay:12x" all give nullopt.
  const std::size_t colon = mode.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view name = mode.substr(0, colon);
  const std::string_view number = mode.substr(colon + 1);
  int value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size() || number.empty()) return std::nullopt;
  if (name == "delay" && value >= 0) return Misbehaviour{K::kDelay, value};
  if (name == "status" && value >= 100 && value <= 999) return Misbehaviour{K::kStatus, value};
  return std::nullopt;
}

struct FakeService::Impl {
  fs::path root;
  RecordingServer server;
  std::thread listener;
  std::atomic<bool> listenerEnded{false};
  int port = -1;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool stopping = false;
  // Lets Start register options and handlers on the server only on the first run.
  bool configured = false;
  std::uint64_t rulesVersion = 0;  // grows with every change of the rules, so a stall sees it
  std::vector<RecordedRequest> requests;
  std::map<std::string, Misbehaviour> rules;

  // Returns a copy, so callers use the rule without holding the lock.
  Misbehaviour RuleFor(const std::string& path) const {
    std::lock_guard lock(mutex);
    if (const auto it = rules.find(path); it != rules.end()) return it->second;
    const Misbehaviour* best = nullptr;
    std::size_t bestLength = 0;
    for (const auto& [key, how] : rules) {
      if (key.empty() || key.back() != '*') continue;
      const std::string_view prefix(key.data(), key.size() - 1);
      if (path.compare(0, prefix.size(), prefix) == 0 && (best == nullptr || prefix.size() >= bestLength)) {
        best = &how;
        bestLength = prefix.size();
      }
    }
    return best ? *best : Misbehaviour{};
  }

  // The path comes already decoded from the library, while the query is the raw text after the
  // first '?' of the target.
  void Record(const httplib::Request& req) {
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    const std::size_t q = req.target.find('?');
    if (q != std::string::npos) r.query = req.target.substr(q + 1);
    // Headers are taken from the raw bytes, so their order and spelling are kept as sent.
    if (tCurrentStream) r.headers = HeadersOf(tCurrentStream->Raw());
    {
      std::lock_guard lock(mutex);
      requests.push_back(std::move(r));
    }
    // Wakes WaitForRequests.
    changed.notify_all();
  }

  // Sleeps for a delay, but wakes at once when the service is stopped.
  void Delay(int ms) {
    std::unique_lock lock(mutex);
    // Only stopping cuts the sleep short; a rule change does not end a delay already under way.
    changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
  }

  // Whether the client has closed its end: a stalled answer is then of no use to anyone.
  static bool ClientLeft() {
    if (!tCurrentStream) return false;
    // A zero timeout makes this a check, not a wait. POLLRDHUP reports the peer's shutdown of its
    // write side.
    pollfd p{tCurrentStream->socket(), POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
    char c = 0;
    // A peeked recv of 0 means an orderly close; pending data means the client is still there.
    return ::recv(tCurrentStream->socket(), &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
  }

  // Holds a stalled request; returns the rule to answer with, or kClose to send nothing.
  Misbehaviour Stall(const std::string& path) {
    using K = Misbehaviour::Kind;
    // Each pass waits up to 100 ms; the timeout also catches rule changes made between passes,
    // because the version is read afresh. The returned rule may be kNone or kDelay, which Handle
    // then applies.
    for (;;) {
      std::uint64_t version = 0;
      {
        std::unique_lock lock(mutex);
        version = rulesVersion;
        changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return stopping || rulesVersion != version; });
        if (stopping) return {K::kClose, 0};
      }
      if (ClientLeft()) return {K::kClose, 0};
      const Misbehaviour now = RuleFor(path);
      if (now.kind != K::kStall) return now;
    }
  }

  void Handle(const httplib::Request& req, httplib::Response& res, const FakeService& self) {
    // Recording comes first, so closed, stalled and 404 requests are counted too.
    Record(req);
    Misbehaviour how = RuleFor(req.path);
    using K = Misbehaviour::Kind;
    if (how.kind == K::kStall) how = Stall(req.path);
    // Comes after the stall, so a stall replaced by a delay rule still waits.
    if (how.kind == K::kDelay) Delay(how.value);

    switch (how.kind) {
      case K::kClose:
        // Returning with no content leaves the silenced stream to fail every write, so the client
        // sees the connection close unanswered.
        if (tCurrentStream) tCurrentStream->SendNothing();
        return;
      case K::kStatus:
        res.status = how.value;
        res.set_content(SmallPage(how.value, "Error"), "text/html; charset=utf-8");
        return;
      case K::kHtml:
        res.status = 200;
        // The status is 200, while the page claims 503.
        res.set_content(SmallPage(503, "Service Temporarily Unavailable"), "text/html; charset=utf-8");
        return;
      case K::kEmpty:
        res.status = 200;
        res.set_content("", "text/html; charset=utf-8");
        return;
      default:
        break;
    }

    const std::string cityname = req.has_param("cityname") ? req.get_param_value("cityname") : std::string();
    const std::optional<fs::path> file = self.FileFor(req.path, cityname);
    std::string body;
    // A missing or unreadable file is a 404 even under truncate, cut or oversize rules.
    if (!file || !ReadWholeFile(*file, body)) {
      res.status = 404;
      res.set_content(SmallPage(404, "Not Found"), "text/html; charset=utf-8");
      return;
    }
    switch (how.kind) {
      case K::kTruncate:
        // Example: a 1001-byte document becomes a complete 500-byte answer with a matching length.
        body.resize(body.size() / 2);
        break;
      case K::kCut:
        // The announced length stays the full size. For 1001 bytes, the headers say 1001, 500 body
        // bytes go out, and then the connection ends.
        if (tCurrentStream) tCurrentStream->LimitBody(body.size() / 2);
        break;
      case K::kOversize:
        // Pads with spaces up to exactly kOversizeBytes; bodies already that large are left as
        // they are.
        if (body.size() < kOversizeBytes) body.append(kOversizeBytes - body.size(), ' ');
        break;
      default:
        break;
    }
    res.status = 200;
    res.set_content(std::move(body), "text/html; charset=utf-8");
  }
};

FakeService::FakeService(fs::path root) : impl_(std::make_unique<Impl>()) { impl_->root = std::move(root); }

FakeService::~FakeService() { Stop(); }

// When already running, this returns true and leaves the port as it is.
bool FakeService::Start(int port) {
  if (impl_->listener.joinable()) return true;
  bool configured = false;
  {
    std::lock_guard lock(impl_->mutex);
    // Clears the flag left by an earlier Stop, so delays and stalls of the new run are not ended
    // at once.
    impl_->stopping = false;
    configured = impl_->configured;
    impl_->configured = true;
  }
  if (!configured) Configure();
  // The port is -1 when binding or starting the loop fails.
  impl_->port = ListenOnLoopback(impl_->server, port, impl_->listener, impl_->listenerEnded);
  return impl_->port > 0;
}

// The server's options and handlers, set once: a service that went down listens again with the same ones.
void FakeService::Configure() {
  // SO_REUSEADDR only: with the library's default SO_REUSEPORT a second service could share a busy port.
  impl_->server.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // A socket read waits at most 5 seconds; request bodies are capped at 1 MiB.
  impl_->server.set_read_timeout(5, 0);
  impl_->server.set_payload_max_length(1024 * 1024);
  impl_->server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    impl_->Handle(req, res, *this);
  });
  // Anything but GET is still recorded, then refused.
  impl_->server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // HEAD also passes on to routing, so Handle records it rather than this handler.
    if (req.method == "GET" || req.method == "HEAD") return httplib::Server::HandlerResponse::Unhandled;
    impl_->Record(req);
    res.status = 405;
    res.set_content(SmallPage(405, "Method Not Allowed"), "text/html; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });
}

// Does nothing if never started, so the destructor can call it after a failed Start.
void FakeService::Stop() {
  if (!impl_->listener.joinable()) return;
  {
    std::lock_guard lock(impl_->mutex);
    // Set and notified before stopping the server, so handlers sleeping in Delay or Stall return
    // and the join does not wait out their timeouts.
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
  impl_->server.stop();
  impl_->listener.join();
}

// True from a Start that created the listener thread until Stop has joined it.
bool FakeService::Running() const { return impl_->listener.joinable(); }

int FakeService::Port() const { return impl_->port; }

std::string FakeService::Address() const { return "127.0.0.1:" + std::to_string(impl_->port); }

void FakeService::Misbehave(const std::string& path, Misbehaviour how) {
  {
    std::lock_guard lock(impl_->mutex);
    // kNone removes the rule instead of storing it, so the path falls back to a prefix rule or
    // normal serving.
    if (how.kind == Misbehaviour::Kind::kNone) {
      impl_->rules.erase(path);
    } else {
      impl_->rules[path] = how;
    }
    // The version bump wakes stalled requests so they reread their rule.
    ++impl_->rulesVersion;
  }
  impl_->changed.notify_all();
}

bool FakeService::Misbehave(const std::string& path, std::string_view mode) {
  const std::optional<Misbehaviour> how = ParseMisbehaviour(mode);
  if (!how) return false;
  Misbehave(path, *how);
  return true;
}

void FakeService::ClearMisbehaviour() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->rules.clear();
    // Every stalled request then finds kNone and serves normally.
    ++impl_->rulesVersion;
  }
  impl_->changed.notify_all();
}

std::vector<RecordedRequest> FakeService::Requests() const {
  std::lock_guard lock(impl_->mutex);
  // Returns a copy made under the lock.
  return impl_->requests;
}

std::size_t FakeService::RequestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests.size();
}

void FakeService::ClearRequests() {
  std::lock_guard lock(impl_->mutex);
  // Does not notify; WaitForRequests compares against the total, so later waits count from zero
  // again.
  impl_->requests.clear();
}

bool FakeService::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  // The predicate is checked before waiting, so a count already reached, or 0, returns true at
  // once.
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->requests.size() >= count; });
}

std::optional<fs::path> FakeService::FileFor(std::string_view path, std::string_view cityname) const {
  // Each prefix ends in '/', so "/weather/" and "/weather1d/" cannot match each other's paths.
  static const std::pair<std::string_view, std::string_view> kFolders[] = {
      {"/sk_2d/", "data/sk_2d"},     {"/dingzhi/", "data/dingzhi"},       {"/weather1d/", "web/weather1d"},
      {"/weather/", "web/weather"}, {"/weather15d/", "web/weather15d"},
  };
  fs::path candidate;
  if (path == "/search") {
    if (!IsPlainName(cityname)) return std::nullopt;
    // Example: cityname "abc" maps to ROOT/search/abc.txt.
    candidate = impl_->root / "search" / fs::path(std::string(cityname) + ".txt");
  } else {
    for (const auto& [prefix, folder] : kFolders) {
      if (path.substr(0, prefix.size()) != prefix) continue;
      const std::string_view name = path.substr(prefix.size());
      // An empty name, as in "/weather1d/", or one with a further slash, gives nullopt.
      if (!IsPlainName(name)) return std::nullopt;
      candidate = impl_->root / fs::path(folder) / fs::path(std::string(name));
      break;
    }
    if (candidate.empty()) return std::nullopt;
  }
  // Also refuse links that lead out of the root.
  std::error_code ec;
  // weakly_canonical resolves the symlinks in the existing part of each path, so a link pointing
  // outside the root shows up in the comparison.
  fs::path root = fs::weakly_canonical(impl_->root, ec);
  if (ec) return std::nullopt;
  if (!root.has_filename()) root = root.parent_path();  // "dir/" ends in an empty element
  const fs::path real = fs::weakly_canonical(candidate, ec);
  if (ec) return std::nullopt;
  // The root's elements must all be a prefix of the real path's, and the real path must have more.
  // Example: root /srv/r accepts /srv/r/web/weather/a.html, but refuses /srv/r itself and any link
  // that resolves to another tree.
  const auto [rootEnd, realIt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  if (rootEnd != root.end() || realIt == real.end()) return std::nullopt;
  // Directories and missing files are refused.
  if (!fs::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

struct FakeServiceControl::Impl {
  explicit Impl(FakeService& s) : service(s) {}
  FakeService& service;
  httplib::Server server;
  std::thread listener;
  std::atomic<bool> listenerEnded{false};
  int port = -1;
  int servicePort = -1;  // the port to come back on
  std::mutex downUp;     // one /down or /up at a time

  // Any parameter that is missing reads as "", so /mode without mode answers "unknown mode: ".
  void Handle(const httplib::Request& req, httplib::Response& res) {
    auto answer = [&res](int status, const std::string& text) {
      res.status = status;
      res.set_content(text + "\n", "text/plain; charset=utf-8");
    };
    if (req.path == "/mode") {
      const std::string path = req.get_param_value("path");
      const std::string mode = req.get_param_value("mode");
      if (path.empty()) return answer(400, "path missing");
      if (!service.Misbehave(path, mode)) return answer(400, "unknown mode: " + mode);
      return answer(200, "ok");
    }
    if (req.path == "/clear") {
      service.ClearMisbehaviour();
      return answer(200, "ok");
    }
    if (req.path == "/down" || req.path == "/up") {
      std::lock_guard lock(downUp);
      // Remembers the live port before /down, so a later /up comes back on that port; /down on a
      // stopped service keeps the port it last saw.
      if (service.Running()) servicePort = service.Port();
      if (req.path == "/down") {
        service.Stop();
        return answer(200, "ok");
      }
      // /up on a running service answers "ok" without restarting it.
      if (service.Running()) return answer(200, "ok");
      // Start fails when another socket has taken the port in the meantime.
      return service.Start(servicePort) ? answer(200, "ok") : answer(400, "cannot listen again on the same port");
    }
    if (req.path == "/requests") return answer(200, std::to_string(service.RequestCount()));
    answer(400, "unknown control " + req.path);
  }
};

// Unlike the service, this server gets no read timeout or payload limit, and GET and POST share
// one handler.
FakeServiceControl::FakeServiceControl(FakeService& service) : impl_(std::make_unique<Impl>(service)) {
  impl_->server.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  const auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->Handle(req, res); };
  impl_->server.Get(".*", handler);
  impl_->server.Post(".*", handler);
}

FakeServiceControl::~FakeServiceControl() { Stop(); }

// The options and handlers were set in the constructor, so only listening is left to do.
bool FakeServiceControl::Start(int port) {
  if (impl_->listener.joinable()) return true;
  impl_->port = ListenOnLoopback(impl_->server, port, impl_->listener, impl_->listenerEnded);
  return impl_->port > 0;
}

// Does nothing if never started; the service it controls keeps running.
void FakeServiceControl::Stop() {
  if (!impl_->listener.joinable()) return;
  impl_->server.stop();
  impl_->listener.join();
}

int FakeServiceControl::Port() const { return impl_->port; }

}  // namespace nubivex
