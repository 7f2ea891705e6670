/*
 * Tests drive HttpRequest against two kinds of local server. One is a cpp-httplib server in the
 * HttpRequestTest fixture, whose handlers capture request headers. The other is RawServer, which
 * records each request byte for byte and plays back a scripted answer, with optional delays, drips
 * or stalls. HttpOptions works in both directions: the caller sets the method, headers, cookies,
 * proxy and time limits, and reads back the response headers, cookies, location, status and a
 * failure kind after the call. Most checks compare the exact bytes sent or the failure kind, and
 * several bound the time a call takes.
 */
#include "net/http_request.h"

#include "net/http_exchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nubivex {
namespace {

using namespace std::chrono_literals;

// Must equal the User-Agent value in the default header block; the byte-exact request checks
// compare against it.
constexpr const char* kUserAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; 2Pac; .NET CLR 2.0.50727; .NET CLR 3.0.04506.648; .NET "
    "CLR 3.5.21022)";

// A listening socket on 127.0.0.1 with an ephemeral port.
int ListenOnLoopback(int& port, bool listenToo = true) {
  // Port 0 lets the kernel choose, and getsockname reads the choice back into port. With listenToo
  // false the socket is bound but not listening, so the port stays reserved while connections to
  // it are refused. Any failed step closes the socket and returns -1.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      (listenToo && ::listen(fd, 16) != 0) || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// A minimal HTTP server that records every request byte for byte (so header order can be checked) and answers
// with a fixed response text. With stall set it sends that text (possibly nothing) and then holds the
// connection open without another byte until the server is stopped.
class RawServer {
 public:
  // The thread starts last, in the body, because Run reads fd_ and the other members and they must
  // be set before it begins.
  explicit RawServer(std::string response, bool stall = false) : response_(std::move(response)), stall_(stall) {
    fd_ = ListenOnLoopback(port_);
    thread_ = std::thread([this] { Run(); });
  }
  // Reads nothing of a request for readDelay after the connection came, then reads it whole.
  RawServer(std::string response, std::chrono::milliseconds readDelay)
      : response_(std::move(response)), stall_(false), readDelay_(readDelay) {
    // The backlog is set by ListenOnLoopback; the receive buffer is set before the thread starts
    // accepting, and accepted sockets take it from the listening one.
    fd_ = ListenOnLoopback(port_);
    // A small receive buffer, so that a large request cannot wait in this side's kernel either.
    const int bytes = 16 * 1024;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    thread_ = std::thread([this] { Run(); });
  }
  // Sends the response in the given pieces with a pause before each piece after the first.
  RawServer(std::vector<std::string> pieces, std::chrono::milliseconds pause)
      : stall_(false), pieces_(std::move(pieces)), pause_(pause) {
    fd_ = ListenOnLoopback(port_);
    thread_ = std::thread([this] { Run(); });
  }
  // stopping_ is set under the lock so that every wait predicate sees it. shutdown makes the
  // blocked accept4 return an error, and Run then sees stopping_ and exits. The socket is closed
  // only after join so that Run never uses a closed descriptor.
  ~RawServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

  // Returns a copy made under the lock, because Run appends from its own thread.
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  // Serves one connection at a time. The 10-second receive time-out keeps ReadRequest from waiting
  // forever on a client that sends nothing. Each wait, whether the read delay, the pause between
  // pieces or the stall, ends early once the destructor sets stopping_. A failed accept is retried
  // unless stopping_ is set.
  void Run() {
    for (;;) {
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        continue;
      }
      timeval tv{10, 0};
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      if (readDelay_.count() > 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, readDelay_, [this] { return stopping_; });
      }
      std::string request = ReadRequest(c);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(std::move(request));
      }
      SendAll(c, response_);
      for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (i > 0) {
          std::unique_lock<std::mutex> lock(mutex_);
          if (cv_.wait_for(lock, pause_, [this] { return stopping_; })) break;
        }
        SendAll(c, pieces_[i]);
      }
      if (stall_) {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return stopping_; });
      }
      ::close(c);
    }
  }

  // Reads until the blank line after the headers plus Content-Length more bytes, or until the peer
  // closes or the receive time-out ends a recv. The head is lower-cased for a case-insensitive
  // search, and the search starts at a CRLF so the request line cannot match. The 17 is the length
  // of "\r\ncontent-length:", and stoul skips the space that follows.
  static std::string ReadRequest(int c) {
    std::string data;
    char buf[4096];
    std::size_t headerEnd = std::string::npos;
    std::size_t wanted = 0;
    for (;;) {
      if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + wanted) break;
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      data.append(buf, static_cast<std::size_t>(n));
      if (headerEnd == std::string::npos) {
        headerEnd = data.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
          std::string head = data.substr(0, headerEnd);
          for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
          const std::size_t cl = head.find("\r\ncontent-length:");
          if (cl != std::string::npos) wanted = std::stoul(head.substr(cl + 17));
        }
      }
    }
    return data;
  }

  // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE and
  // ending the test process. On any error the rest of the text is dropped without notice.
  static void SendAll(int c, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
      const ssize_t n = ::send(c, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  std::string response_;
  bool stall_;
  std::vector<std::string> pieces_;
  std::chrono::milliseconds pause_{0};
  std::chrono::milliseconds readDelay_{0};
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  // Guarded by mutex_ together with requests_; only the destructor sets it.
  bool stopping_ = false;
  std::vector<std::string> requests_;
};

// extraHeaderLines is inserted as given, so each line it holds must end in CRLF. Connection: close
// tells the client that no further response follows on the connection.
std::string OkResponse(const std::string& body, const std::string& extraHeaderLines = {}) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaderLines +
         "Connection: close\r\n\r\n" + body;
}

// An empty 302 answer that sends the client on to `location`.
std::string FoundResponse(const std::string& location) {
  return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// cpp-httplib on 127.0.0.1 with an ephemeral port, serving on its own thread.
class LocalHttpServer {
 public:
  // The port is bound before the serving thread starts, so url() is valid at once; connections
  // wait in the backlog until listen_after_bind runs.
  LocalHttpServer() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // stop ends listen_after_bind, and join waits for the thread.
  ~LocalHttpServer() {
    server_.stop();
    thread_.join();
  }
  httplib::Server& server() { return server_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Routes are registered before each test. /headers, /landing and /cookies copy the request headers
// into seen_ under mutex_, because handlers run on the server's own threads.
class HttpRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = http_.server();
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello body", "text/plain"); });
    s.Get("/headers", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_ = req.headers;
      res.set_content("ok", "text/plain");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/target"); });
    s.Get("/target", [](const httplib::Request&, httplib::Response& res) { res.set_content("target body", "text/plain"); });
    s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    // Each redirect code gets its own POST route, and every one sends the client on to /landing,
    // which echoes the method and the body.
    for (int code : {301, 302, 303, 307, 308}) {
      s.Post("/form-" + std::to_string(code), [code](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/landing", code);
      });
    }
    const auto landing = [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_ = req.headers;
      }
      res.set_content(req.method + " " + req.body, "text/plain");
    };
    s.Get("/landing", landing);
    s.Post("/landing", landing);
    s.Get("/content-location", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Location", "/x");
      res.set_content("cl", "text/plain");
    });
    s.Get("/cookies", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_ = req.headers;
      }
      res.set_header("Set-Cookie", "a=1; path=/");
      res.set_header("Set-Cookie", "b=2; HttpOnly");
      res.set_content("cookies", "text/plain");
    });
    // All 256 byte values followed by bytes that are not valid UTF-8, so any text conversion of
    // the body would change the comparison.
    s.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
      std::string bytes;
      for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
      bytes += "\xE4\xB8\xAD\xFF\xFE";
      res.set_content(bytes, "application/octet-stream");
    });
    // The captured digits are echoed back, so each parallel request can check that it got its own
    // answer.
    s.Get(R"(/echo/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("echo " + req.matches[1].str(), "text/plain");
    });
    // These two bodies sit exactly at kMaxResponseBytes and one byte past it, each with a declared
    // length.
    s.Get("/exact-limit", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(kMaxResponseBytes, 'x'), "application/octet-stream");
    });
    s.Get("/too-big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(kMaxResponseBytes + 1, 'x'), "application/octet-stream");
    });
    // Without a declared length the size can only be found while the body streams in. The provider
    // writes 64 KiB chunks until the offset reaches the cap plus 1 MiB, and then ends the body.
    s.Get("/too-big-chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= kMaxResponseBytes + 1024 * 1024) {
          sink.done();
          return true;
        }
        const std::string chunk(64 * 1024, 'y');
        return sink.write(chunk.data(), chunk.size());
      });
    });
  }

  httplib::Headers Seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

  LocalHttpServer http_;
  std::mutex mutex_;
  httplib::Headers seen_;
};

// The body must come back byte for byte, with no text conversion.
TEST_F(HttpRequestTest, ReturnsBodyBytesExactly) {
  EXPECT_EQ(HttpRequest(http_.url("/hello")), "hello body");

  std::string expected;
  for (int i = 0; i < 256; ++i) expected.push_back(static_cast<char>(i));
  expected += "\xE4\xB8\xAD\xFF\xFE";
  EXPECT_EQ(HttpRequest(http_.url("/binary")), expected);
}

// An error status is not a failure: the body of the 404 is returned, and its 8-byte length appears
// among the response headers.
TEST_F(HttpRequestTest, ErrorStatusBodyIsReturned) {
  HttpOptions o;
  EXPECT_EQ(HttpRequest(http_.url("/missing"), o), "not here");
  EXPECT_NE(o.responseHeaders.find("Content-Length: 8\r\n"), std::string::npos) << o.responseHeaders;
}

// Empty extraHeaders sends the default block with a Referer naming the requested URL first, and
// writes the block it used back into extraHeaders. The checks also show that no Accept-Encoding
// line is sent and that no Cookie line is sent when there are no cookies.
TEST_F(HttpRequestTest, EmptyExtraHeadersSendsDefaultBlockAndWritesItBack) {
  const std::string url = http_.url("/headers");
  HttpOptions o;
  EXPECT_EQ(HttpRequest(url, o), "ok");
  EXPECT_EQ(o.extraHeaders, "Referer: " + url + kDefaultHeaderBlock);

  const httplib::Headers h = Seen();
  auto value = [&](const char* name) {
    EXPECT_EQ(h.count(name), 1u) << name;
    auto it = h.find(name);
    return it == h.end() ? std::string() : it->second;
  };
  EXPECT_EQ(value("Referer"), url);  // split at the first colon only: the URL stays whole
  EXPECT_EQ(value("Accept"), "*/*");
  EXPECT_EQ(value("Accept-Language"), "zh-cn");
  EXPECT_EQ(value("User-Agent"), kUserAgent);
  EXPECT_EQ(value("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(h.count("Accept-Encoding"), 0u);
  EXPECT_EQ(h.count("Cookie"), 0u);
}

// Any non-empty extraHeaders replaces the default block entirely and is left unchanged.
TEST_F(HttpRequestTest, OneLineExtraHeadersSendsOnlyThatHeader) {
  HttpOptions o;
  o.extraHeaders = "User-Agent: Special/1.0";
  EXPECT_EQ(HttpRequest(http_.url("/headers"), o), "ok");
  EXPECT_EQ(o.extraHeaders, "User-Agent: Special/1.0");

  const httplib::Headers h = Seen();
  EXPECT_EQ(h.count("Referer"), 0u);
  EXPECT_EQ(h.count("Accept"), 0u);
  EXPECT_EQ(h.count("Accept-Language"), 0u);
  EXPECT_EQ(h.count("Content-Type"), 0u);
  ASSERT_EQ(h.count("User-Agent"), 1u);
  EXPECT_EQ(h.find("User-Agent")->second, "Special/1.0");
}

// The exact bytes show that Host comes first and the default lines follow in a fixed order, with
// nothing else added to a GET.
TEST(HttpRequestRaw, DefaultHeadersArriveInOrderAndNothingElse) {
  RawServer raw(OkResponse("fine"));
  const std::string url = raw.url("/a/b?c=d");
  EXPECT_EQ(HttpRequest(url), "fine");
  const auto requests = raw.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], "GET /a/b?c=d HTTP/1.1\r\n"
                         "Host: " + raw.Host() + "\r\n"
                         "Referer: " + url + "\r\n"
                         "Accept: */*\r\n"
                         "Accept-Language: zh-cn\r\n"
                         "User-Agent: " + kUserAgent + "\r\n"
                         "Content-Type: application/x-www-form-urlencoded\r\n"
                         "\r\n");
}

TEST(HttpRequestRaw, OneLineHeaderIsTheOnlyOneSet) {
  RawServer raw(OkResponse("fine"));
  EXPECT_EQ(HttpRequest(raw.url("/p"), 0, "User-Agent: Mozilla/5.0 (X11)"), "fine");
  const auto requests = raw.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], "GET /p HTTP/1.1\r\nHost: " + raw.Host() + "\r\nUser-Agent: Mozilla/5.0 (X11)\r\n\r\n");
}

// Lines are split on CRLF. An empty line, a line without a colon and a name containing a space are
// each dropped. Spaces around the value are trimmed while colons inside it stay. A line holding a
// bare LF is dropped whole, so neither X-Inject nor Evil is sent. An empty value is kept as
// "X-Empty:". The Cookie line goes before the extra headers.
TEST(HttpRequestRaw, HeaderLinesSplitSkipEmptyAndRefuseBadOnes) {
  RawServer raw(OkResponse("fine"));
  HttpOptions o;
  o.cookies = "k=v";
  o.extraHeaders =
      "X-One: 1\r\n\r\nno colon line\r\nBad Name: 2\r\nX-Two:  a:b:c  \r\nX-Inject: 1\nEvil: yes\r\nX-Empty:\r\n";
  EXPECT_EQ(HttpRequest(raw.url("/h"), o), "fine");
  const auto requests = raw.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], "GET /h HTTP/1.1\r\nHost: " + raw.Host() +
                             "\r\nCookie: k=v\r\nX-One: 1\r\nX-Two: a:b:c\r\nX-Empty:\r\n\r\n");
}

// With method 1, postBytes wins over postText and is sent with its NUL byte intact. Content-Length
// comes after the caller's headers.
TEST(HttpRequestRaw, PostSendsBytesOverText) {
  RawServer raw(OkResponse("posted"));
  HttpOptions o;
  o.method = 1;
  o.extraHeaders = "X-Only: 1";
  o.postText = "text body";
  o.postBytes = std::string("by\0tes", 6);
  EXPECT_EQ(HttpRequest(raw.url("/post"), o), "posted");
  const auto requests = raw.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], "POST /post HTTP/1.1\r\nHost: " + raw.Host() +
                             "\r\nX-Only: 1\r\nContent-Length: 6\r\n\r\n" + std::string("by\0tes", 6));
}

TEST(HttpRequestRaw, PostTextWithDefaultBlock) {
  RawServer raw(OkResponse("posted"));
  HttpOptions o;
  o.method = 1;
  o.postText = "a=1&b=2";
  const std::string url = raw.url("/form");
  EXPECT_EQ(HttpRequest(url, o), "posted");
  const auto requests = raw.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], "POST /form HTTP/1.1\r\nHost: " + raw.Host() + "\r\nReferer: " + url +
                             "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nUser-Agent: " + kUserAgent +
                             "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\n"
                             "a=1&b=2");
}

// A server that is slow to take a large body: the sending waits for it (less than the time-out at a time) and
// the whole body arrives.
TEST(HttpRequestRaw, LargeBodyWaitsForASlowReader) {
  // The server waits 1.5 seconds before reading, and its 16 KiB receive buffer keeps most of the 6
  // MiB body waiting on the client side. The wait stays under the 5-second stall limit, so the
  // body must arrive whole and the call must end without a failure.
  RawServer raw(OkResponse("taken"), 1500ms);
  HttpOptions o;
  o.method = 1;
  o.timeoutSeconds = 5;
  o.extraHeaders = "X: 1";
  o.postBytes = std::string(6 * 1024 * 1024, 'b');
  EXPECT_EQ(HttpRequest(raw.url("/big"), o), "taken");
  EXPECT_EQ(o.failure, HttpFailure::kNone) << HttpFailureText(o.failure);
  const auto requests = raw.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].ends_with("\r\n\r\n" + o.postBytes));
}

// Each method value other than 1 sends a GET, and postText is then not sent at all.
TEST(HttpRequestRaw, OnlyMethodOneIsPost) {
  for (int method : {0, 2, -1, 7}) {
    RawServer raw(OkResponse("got"));
    HttpOptions o;
    o.method = method;
    o.extraHeaders = "X: y";
    o.postText = "ignored";
    EXPECT_EQ(HttpRequest(raw.url("/m"), o), "got");
    const auto requests = raw.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "GET /m HTTP/1.1\r\nHost: " + raw.Host() + "\r\nX: y\r\n\r\n") << "method " << method;
  }
}

// The cookies go out as given. returnedCookies joins each Set-Cookie name=value with ";" and drops
// the attributes. o.cookies becomes the merge: returned cookies first, then the caller's cookies
// of other names, so b=0 gives way to b=2.
TEST_F(HttpRequestTest, CookiesSentAndMerged) {
  HttpOptions o;
  o.cookies = "b=0; c=3";
  EXPECT_EQ(HttpRequest(http_.url("/cookies"), o), "cookies");
  const httplib::Headers h = Seen();
  ASSERT_EQ(h.count("Cookie"), 1u);
  EXPECT_EQ(h.find("Cookie")->second, "b=0; c=3");
  EXPECT_EQ(o.returnedCookies, "a=1;b=2");
  EXPECT_EQ(o.cookies, "a=1; b=2; c=3");
}

TEST(HttpRequestRaw, SetCookieLines) {
  struct Case {
    std::string headerLines;
    std::string cookiesIn;
    std::string returned;
    std::string cookiesOut;
  };
  // Case three: a returned value of "deleted" removes that cookie from the merge. Case four: even
  // without Set-Cookie lines the caller's cookies are normalised, with spaces around "=" and ";"
  // removed and "; " between pairs.
  const std::vector<Case> cases = {
      {"Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2; HttpOnly\r\n", "b=0; c=3", "a=1;b=2", "a=1; b=2; c=3"},
      {"Set-Cookie: solo=1\r\n", "", "solo=1", "solo=1"},  // a cookie without attributes is kept
      {"Set-Cookie: a=deleted; path=/\r\n", "a=1; c=2", "a=deleted", "c=2"},
      {"", "x = 1 ;y=2", "", "x=1; y=2"},
  };
  for (const Case& c : cases) {
    RawServer raw(OkResponse("c", c.headerLines));
    HttpOptions o;
    o.cookies = c.cookiesIn;
    EXPECT_EQ(HttpRequest(raw.url("/"), o), "c");
    EXPECT_EQ(o.returnedCookies, c.returned) << c.headerLines;
    EXPECT_EQ(o.cookies, c.cookiesOut) << c.headerLines;
  }
}

// responseHeaders holds only the final response, so neither the 302 nor its Location appears
// there, and the 11 is the length of "target body".
TEST_F(HttpRequestTest, RedirectFollowed) {
  HttpOptions o;
  EXPECT_EQ(HttpRequest(http_.url("/redirect"), o), "target body");
  // The final response has no Location line, so location carries its whole header text.
  EXPECT_EQ(o.location, o.responseHeaders);
  EXPECT_NE(o.responseHeaders.find("Content-Length: 11\r\n"), std::string::npos) << o.responseHeaders;
  EXPECT_EQ(o.responseHeaders.find("Location"), std::string::npos) << o.responseHeaders;
}

// With noRedirect the 302 itself is the answer: its empty body, its Location value, and its header
// lines.
TEST_F(HttpRequestTest, RedirectNotFollowed) {
  HttpOptions o;
  o.noRedirect = true;
  EXPECT_EQ(HttpRequest(http_.url("/redirect"), o), "");
  EXPECT_EQ(o.location, "/target");
  EXPECT_NE(o.responseHeaders.find("Location: /target\r\n"), std::string::npos) << o.responseHeaders;
}

TEST_F(HttpRequestTest, ContentLocationSetsLocation) {
  HttpOptions o;
  EXPECT_EQ(HttpRequest(http_.url("/content-location"), o), "cl");
  EXPECT_EQ(o.location, "/x");
}

// location is only overwritten when the response names one; otherwise the caller's value stays.
TEST_F(HttpRequestTest, LocationKeptWhenResponseHasNone) {
  HttpOptions o;
  o.location = "earlier";
  EXPECT_EQ(HttpRequest(http_.url("/hello"), o), "hello body");
  EXPECT_EQ(o.location, "earlier");
}

// Every header line ends in CRLF, and the status line is left out.
TEST_F(HttpRequestTest, ResponseHeadersAreCrLfLines) {
  HttpOptions o;
  HttpRequest(http_.url("/hello"), o);
  ASSERT_FALSE(o.responseHeaders.empty());
  EXPECT_TRUE(o.responseHeaders.ends_with("\r\n"));
  EXPECT_EQ(o.responseHeaders.find("HTTP/1.1"), std::string::npos);  // the status line is not a header
  EXPECT_NE(o.responseHeaders.find("Content-Type: text/plain\r\n"), std::string::npos) << o.responseHeaders;
}

// Each thread has its own options and asks for unique numbers (t * 100 + i), so a body or cookie
// crossing between concurrent calls would lower the count of good answers.
TEST_F(HttpRequestTest, ParallelRequests) {
  constexpr int kThreads = 6;
  constexpr int kEach = 5;
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const int n = t * 100 + i;
        HttpOptions o;
        o.cookies = "t=" + std::to_string(t);
        if (HttpRequest(http_.url("/echo/" + std::to_string(n)), o) == "echo " + std::to_string(n) &&
            o.cookies == "t=" + std::to_string(t)) {
          ++good;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(good.load(), kThreads * kEach);
}

// The cap is inclusive: a body of exactly kMaxResponseBytes is returned.
TEST_F(HttpRequestTest, BodyAtTheLimitIsAccepted) {
  const std::string body = HttpRequest(http_.url("/exact-limit"));
  EXPECT_EQ(body.size(), kMaxResponseBytes);
}

// After a failure the response outputs are emptied, replacing the stale values, while the caller's
// cookies still come back normalised by the merge.
void ExpectFailureShape(const HttpOptions& o) {
  EXPECT_EQ(o.responseHeaders, "");
  EXPECT_EQ(o.returnedCookies, "");
  EXPECT_EQ(o.location, "");
  EXPECT_EQ(o.cookies, "x=1; y=2");  // normalised by the merge
}

// Seeds stale outputs and untidy cookies, so ExpectFailureShape can show that a failure overwrites
// the one and normalises the other.
HttpOptions FailureOptions() {
  HttpOptions o;
  o.cookies = "x = 1 ;y=2";
  o.responseHeaders = "stale";
  o.returnedCookies = "stale";
  return o;
}

// Both a declared oversize and a streamed oversize must fail, within 10 seconds.
TEST_F(HttpRequestTest, OversizedBodyFails) {
  for (const char* path : {"/too-big", "/too-big-chunked"}) {
    HttpOptions o = FailureOptions();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpRequest(http_.url(path), o), "") << path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << path;
    ExpectFailureShape(o);
  }
}

TEST(HttpRequestFailure, RefusedConnection) {
  int port = 0;
  // The port is reserved but nothing listens on it, so connecting fails at once.
  const int fd = ListenOnLoopback(port, /*listenToo=*/false);  // bound, never listening: connections are refused
  ASSERT_GE(fd, 0);
  HttpOptions o = FailureOptions();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(HttpRequest("http://127.0.0.1:" + std::to_string(port) + "/", o), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  ExpectFailureShape(o);
  // The Referer line at the start of extraHeaders shows that the default block is written back
  // even when the call fails.
  EXPECT_EQ(o.extraHeaders.rfind("Referer: http://127.0.0.1:", 0), 0u);  // written back even on failure
  ::close(fd);
}

// The server accepts the connection and then sends nothing, so only the 2-second stall limit can
// end the call.
TEST(HttpRequestFailure, StalledServerTimesOut) {
  RawServer raw("", /*stall=*/true);
  HttpOptions o = FailureOptions();
  o.timeoutSeconds = 2;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(HttpRequest(raw.url("/"), o), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  ExpectFailureShape(o);
}

// The headers, the Set-Cookie line and the Location line all arrive before the stall, yet the
// failure shape requires that none of them reach the outputs.
TEST(HttpRequestFailure, StallInTheMiddleOfTheBodyTimesOut) {
  RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nSet-Cookie: z=1\r\nLocation: /l\r\n\r\npartial", true);
  HttpOptions o = FailureOptions();
  o.timeoutSeconds = 2;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(HttpRequest(raw.url("/"), o), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  ExpectFailureShape(o);
}

// A server whose queue of connections is full never completes a new one: the connection set-up stalls, and
// the time-out ends it as a stall, neither at once nor never.
TEST(HttpRequestFailure, ConnectionThatNeverCompletesIsAStall) {
  int port = 0;
  const int fd = ListenOnLoopback(port, /*listenToo=*/false);
  ASSERT_GE(fd, 0);
  // With a backlog of 0, the three non-blocking connects below fill the queue, and the later
  // connect made by HttpRequest is not completed.
  ASSERT_EQ(::listen(fd, 0), 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  std::vector<int> fillers;  // never accepted: they fill the queue, and further connections are not answered
  for (int i = 0; i < 3; ++i) {
    const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(c);
  }
  HttpOptions o;
  o.timeoutSeconds = 2;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(HttpRequest("http://127.0.0.1:" + std::to_string(port) + "/", o), "");
  const auto took = std::chrono::steady_clock::now() - start;
  // The result must be a stall, not a refusal: the call takes longer than 1.5 seconds of the
  // 2-second limit.
  EXPECT_EQ(o.failure, HttpFailure::kStalled) << HttpFailureText(o.failure);
  EXPECT_GT(took, 1500ms);
  EXPECT_LT(took, 10s);
  for (int c : fillers) ::close(c);
  ::close(fd);
}

TEST(HttpRequestTimeout, ZeroOrNegativeMeansFifteenSeconds) {
  // The callers' form (the short overload, time-out left at 0) and an explicit -5, against servers that never
  // answer. Both run at once; each must give up after about fifteen seconds, neither at once nor never.
  RawServer stallA("", true);
  // Running both calls at once halves the wall time; the bounds of 14 to 40 seconds allow for
  // scheduling.
  RawServer stallB("", true);
  std::chrono::steady_clock::duration tookA{}, tookB{};
  std::string bodyA = "unset", bodyB = "unset";
  std::thread a([&] {
    const auto start = std::chrono::steady_clock::now();
    bodyA = HttpRequest(stallA.url("/"));
    tookA = std::chrono::steady_clock::now() - start;
  });
  std::thread b([&] {
    HttpOptions o;
    o.timeoutSeconds = -5;
    const auto start = std::chrono::steady_clock::now();
    bodyB = HttpRequest(stallB.url("/"), o);
    tookB = std::chrono::steady_clock::now() - start;
  });
  a.join();
  b.join();
  EXPECT_EQ(bodyA, "");
  EXPECT_EQ(bodyB, "");
  EXPECT_GT(tookA, 14s);
  EXPECT_LT(tookA, 40s);
  EXPECT_GT(tookB, 14s);
  EXPECT_LT(tookB, 40s);
}

TEST(HttpRequestTimeout, SlowButSteadyTransferIsNotCutOff) {
  // Three seconds in all, never more than a fifth of a second without a byte: the two-second time-out is a
  // stall limit, not a cap on the whole exchange.
  std::vector<std::string> pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 15\r\nConnection: close\r\n\r\n"};
  // After the header piece come 15 single letters with 200 ms before each, about 3 seconds in all,
  // which is longer than the 2-second limit for the whole exchange but well under it for any gap.
  for (int i = 0; i < 15; ++i) pieces.push_back(std::string(1, static_cast<char>('a' + i)));
  RawServer raw(std::move(pieces), 200ms);
  HttpOptions o;
  o.timeoutSeconds = 2;
  EXPECT_EQ(HttpRequest(raw.url("/"), o), "abcdefghijklmno");
}

// Another scheme, a port above 65535 and an empty address each fail before any exchange, with the
// same emptied outputs.
TEST(HttpRequestFailure, UnsupportedSchemeAndBadUrl) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "http://127.0.0.1:99999/", ""}) {
    HttpOptions o = FailureOptions();
    EXPECT_EQ(HttpRequest(url, o), "") << url;
    ExpectFailureShape(o);
  }
}

// A redirect to another scheme is treated as a failure, so even the headers of the 302 are not
// kept.
TEST(HttpRequestFailure, RedirectToAnotherSchemeIsNotFollowed) {
  RawServer raw("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n");
  HttpOptions o;
  EXPECT_EQ(HttpRequest(raw.url("/"), o), "");
  EXPECT_EQ(o.responseHeaders, "");
}

// A proxy that refuses the connection fails the call; the target server gets no request, so there
// is no direct retry.
TEST(HttpRequestFailure, UnreachableProxyFails) {
  int port = 0;
  const int fd = ListenOnLoopback(port, /*listenToo=*/false);
  ASSERT_GE(fd, 0);
  RawServer raw(OkResponse("direct"));
  HttpOptions o;
  o.proxy = "127.0.0.1:" + std::to_string(port);
  o.proxyUser = "user";
  o.proxyPassword = "secret";
  EXPECT_EQ(HttpRequest(raw.url("/"), o), "");
  EXPECT_TRUE(raw.Requests().empty());
  ::close(fd);
}

TEST(HttpRequestProxy, RequestGoesThroughTheProxy) {
  RawServer proxy(OkResponse("via proxy"));
  HttpOptions o;
  o.proxy = "127.0.0.1:" + std::to_string(proxy.port());
  o.extraHeaders = "X: 1";
  // Port 9 on the loopback is never contacted; the proxy receives the request line in absolute
  // form and answers for it.
  EXPECT_EQ(HttpRequest("http://127.0.0.1:9/through", o), "via proxy");
  const auto requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rfind("GET http://127.0.0.1:9/through HTTP/1.1\r\n", 0), 0u) << requests[0];
}

// A redirected form is asked for again as a plain GET, unless the server asked for the same request (307, 308);
// the caller's headers go along either way.
TEST_F(HttpRequestTest, RedirectedPostBecomesGetExceptFor307And308) {
  const struct {
    int code;
    std::string body;
  } cases[] = {
      {301, "GET "}, {302, "GET "}, {303, "GET "}, {307, "POST a=1"}, {308, "POST a=1"},
  };
  // The caller's X-Kept header must reach /landing after every redirect code, and the final status
  // must be 200.
  for (const auto& c : cases) {
    HttpOptions o;
    o.method = 1;
    o.postText = "a=1";
    o.extraHeaders = "X-Kept: yes\r\nContent-Type: application/x-www-form-urlencoded";
    EXPECT_EQ(HttpRequest(http_.url("/form-" + std::to_string(c.code)), o), c.body) << c.code;
    EXPECT_EQ(o.status, 200) << c.code;
    const httplib::Headers h = Seen();
    EXPECT_EQ(h.count("X-Kept"), 1u) << c.code;
  }
}

// A redirect that points to itself ends as kUnusable with status 0, not as the last 302.
TEST_F(HttpRequestTest, RedirectLoopIsUnusable) {
  HttpOptions o;
  EXPECT_EQ(HttpRequest(http_.url("/loop"), o), "");
  EXPECT_EQ(o.failure, HttpFailure::kUnusable);
  EXPECT_EQ(o.status, 0);
}

// The caller's cookies were meant for the server asked; a redirect to another one does not carry them.
TEST(HttpRequestRaw, RedirectToAnotherServerLeavesTheCookieBehind) {
  // The second server answers directly, and the first redirects to it. The exact bytes show that
  // the Cookie line is dropped on the second request while X-Kept is still sent.
  RawServer second(OkResponse("second"));
  RawServer first(FoundResponse(second.url("/there")));
  HttpOptions o;
  o.cookies = "session=1";
  o.extraHeaders = "X-Kept: 1";
  EXPECT_EQ(HttpRequest(first.url("/here"), o), "second");
  const auto requests = second.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], "GET /there HTTP/1.1\r\nHost: " + second.Host() + "\r\nX-Kept: 1\r\n\r\n");
}

// Credentials in the address go as Basic credentials, to the server they name only.
TEST(HttpRequestRaw, CredentialsInTheAddress) {
  RawServer second(OkResponse("second"));
  RawServer first(FoundResponse(second.url("/there")));
  HttpOptions o;
  o.extraHeaders = "X: 1";
  // The user and password in the address, with percent escapes, go as an Authorization line to the
  // first server only; the second server's request carries just Host and X.
  EXPECT_EQ(HttpRequest("http://us%65r:pa%20ss@" + first.Host() + "/here", o), "second");
  auto requests = first.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], "GET /here HTTP/1.1\r\nHost: " + first.Host() +
                             "\r\nAuthorization: Basic dXNlcjpwYSBzcw==\r\nX: 1\r\n\r\n");
  requests = second.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], "GET /there HTTP/1.1\r\nHost: " + second.Host() + "\r\nX: 1\r\n\r\n");
}

// Proxy credentials go as a Proxy-Authorization line after the Host line, and the request line
// names the target in absolute form.
TEST(HttpRequestProxy, ProxyUserAndPasswordGoAsBasicCredentials) {
  RawServer proxy(OkResponse("via proxy"));
  HttpOptions o;
  o.proxy = "127.0.0.1:" + std::to_string(proxy.port());
  o.proxyUser = "user";
  o.proxyPassword = "secret";
  o.extraHeaders = "X: 1";
  EXPECT_EQ(HttpRequest("http://127.0.0.1:9/through?q=1", o), "via proxy");
  const auto requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // libcurl adds a Proxy-Connection line of its own; what matters is the address, the host and the credentials.
  EXPECT_EQ(requests[0].rfind("GET http://127.0.0.1:9/through?q=1 HTTP/1.1\r\nHost: 127.0.0.1:9\r\n"
                              "Proxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n", 0), 0u) << requests[0];
  EXPECT_NE(requests[0].find("\r\nX: 1\r\n"), std::string::npos) << requests[0];
}

// How an answer is framed, and how a broken or cut-short one ends.
TEST(HttpRequestRaw, AnswerFraming) {
  // Header text of about `bytes` in lines of a kilobyte.
  const auto headOf = [](std::size_t bytes) {
    // Each filler line is 1012 bytes (10 + 1000 + 2). A line is added only while the head, plus
    // that line and the 2-byte blank line, stays under bytes, so the finished header text ends
    // less than about 1 KiB below bytes.
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
    while (head.size() + 1014 < bytes) head += "X-Filler: " + std::string(1000, 'f') + "\r\n";
    return head + "\r\nok";
  };
  const struct {
    const char* what;
    std::string response;
    std::string body;
    HttpFailure failure;
    long status;
  } cases[] = {
      {"chunked, with an extension and a trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n6\r\n world\r\n0\r\nT: 1\r\n\r\n",
       "hello world", HttpFailure::kNone, 200},
      {"to the end of the connection", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end",
       "until the end", HttpFailure::kNone, 200},
      {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\n" + OkResponse("final"), "final",
       HttpFailure::kNone, 200},
      {"no content", "HTTP/1.1 204 No Content\r\n\r\n", "", HttpFailure::kNone, 204},
      {"LF line ends", "HTTP/1.1 200 OK\nContent-Length: 2\n\nlf", "lf", HttpFailure::kNone, 200},
      {"a body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort", "", HttpFailure::kUnusable, 0},
      {"a chunked body cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", "",
       HttpFailure::kUnusable, 0},
      {"nothing at all", "", "", HttpFailure::kUnusable, 0},
      {"a length over the cap", "HTTP/1.1 200 OK\r\nContent-Length: 8388609\r\n\r\nx", "", HttpFailure::kTooLarge, 0},
      {"header text just under its cap", headOf(kMaxHeaderBytes - 1024), "ok", HttpFailure::kNone, 200},
      {"header text over its cap", headOf(kMaxHeaderBytes + 2048), "", HttpFailure::kTooLarge, 0},
  };
  // A fresh server per case, with a 5-second stall limit. On every failure the status reads 0,
  // even when a status line had arrived.
  for (const auto& c : cases) {
    RawServer raw(c.response);  // closes the connection after the response
    HttpOptions o;
    o.timeoutSeconds = 5;
    EXPECT_EQ(HttpRequest(raw.url("/"), o), c.body) << c.what;
    EXPECT_EQ(o.failure, c.failure) << c.what << ": " << HttpFailureText(o.failure);
    EXPECT_EQ(o.status, c.status) << c.what;
  }
}

// Each way a request can end is told apart, so a message can say what happened.
TEST_F(HttpRequestTest, FailureNamesTheCause) {
  // Every outcome is told apart. A 404 counts as kNone with status 404. A refused connection, a
  // silent server, an oversized body, text that is not HTTP and another scheme each map to their
  // own kind.
  int closedPort = 0;
  const int closedFd = ListenOnLoopback(closedPort, /*listenToo=*/false);  // bound, never listening: refused
  ASSERT_GE(closedFd, 0);
  RawServer silent("", /*stall=*/true);
  RawServer broken("this is not HTTP\r\n\r\n");
  struct Case {
    std::string url;
    HttpFailure failure;
    long status;
  } cases[] = {
      {http_.url("/hello"), HttpFailure::kNone, 200},
      {http_.url("/missing"), HttpFailure::kNone, 404},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/", HttpFailure::kConnect, 0},
      {silent.url("/"), HttpFailure::kStalled, 0},
      {http_.url("/too-big"), HttpFailure::kTooLarge, 0},
      {http_.url("/too-big-chunked"), HttpFailure::kTooLarge, 0},
      {broken.url("/"), HttpFailure::kUnusable, 0},
      {"file:///etc/passwd", HttpFailure::kUnusable, 0},
  };
  for (const Case& c : cases) {
    HttpOptions o;
    o.timeoutSeconds = 2;
    HttpRequest(c.url, o);
    EXPECT_EQ(o.failure, c.failure) << c.url << ": " << HttpFailureText(o.failure);
    EXPECT_EQ(o.status, c.status) << c.url;
  }
  ::close(closedFd);
}

// The bounds besides the stall limit, each against a server that never pauses long enough to count as stalled:
// one that drips a byte every tenth of a second (for a minute at most), and one that thinks for longer than the
// grace and then sends its whole answer at once. The speed is measured from the answer's first byte, so the
// late but whole answer is not too slow.
TEST(HttpRequestDeadline, DeadlineAndMinimumSpeed) {
  // Sends 600 single bytes 100 ms apart, about a minute in all, and each gap stays far under the
  // 5-second stall limit.
  const auto dripping = [] {
    std::vector<std::string> pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 600\r\n\r\n"};
    for (int i = 0; i < 600; ++i) pieces.emplace_back("x");
    return std::make_unique<RawServer>(std::move(pieces), 100ms);
  };
  // The first piece is empty and goes out at once; after 2.5 seconds the whole answer follows.
  // That is past the 1-second grace but under the 5-second stall limit.
  const auto late = [] {
    return std::make_unique<RawServer>(std::vector<std::string>{"", OkResponse("late but whole")}, 2500ms);
  };
  struct Case {
    const char* what;
    std::function<std::unique_ptr<RawServer>()> server;
    int deadlineSeconds, minBytesPerSecond;
    std::string body;
    HttpFailure failure;
  } cases[] = {
      {"drip, speed check off", dripping, 2, 0, "", HttpFailure::kDeadline},
      {"drip, speed check on", dripping, 0, 1000, "", HttpFailure::kTooSlow},
      {"late whole answer", late, 0, 1000, "late but whole", HttpFailure::kNone},
  };
  for (const Case& c : cases) {
    // Each case builds its own server. RawServer cannot be copied, so it is held in a unique_ptr,
    // and its destructor stops the drip when the case ends.
    const auto server = c.server();
    HttpOptions o;
    o.timeoutSeconds = 5;
    o.deadlineSeconds = c.deadlineSeconds;
    o.speedGraceSeconds = 1;
    // The dripping server gives 10 bytes per second. With a deadline of 2 seconds it ends as
    // kDeadline, and with a minimum of 1000 bytes per second after the grace it ends as kTooSlow.
    // The late answer arrives in one burst, which passes the same speed check.
    o.minBytesPerSecond = c.minBytesPerSecond;
    EXPECT_EQ(HttpRequest(server->url("/"), o), c.body) << c.what;
    EXPECT_EQ(o.failure, c.failure) << c.what << ": " << HttpFailureText(o.failure);
  }
}

}  // namespace
}  // namespace nubivex
