#pragma once
// The program's only way onto the network: one blocking HTTP/1.1 exchange, safe to call from several threads
// at once. Nothing throws; every failure gives empty bytes, and HttpOptions::failure says why.
//
// Two builds keep this contract and send the same bytes; a program links one (net/CMakeLists.txt):
//   - net/curl, on libcurl: for the programs without Qt.
//   - net/qt, on Qt Network sockets: for the desktop program. Call it from worker threads that run no event
//     loop of their own (a host-name lookup waits in a local event loop, which would also run any other work
//     queued for the calling thread), while a QCoreApplication exists (without one it fails at once, kUnusable;
//     the application must not be destroyed while a call runs). TLS is loaded on the first https
//     address only. Where the builds part: the Qt build sends proxy credentials as Basic only (libcurl
//     answers a proxy's other challenges too), adds no Proxy-Connection line, and speaks to http:// proxies
//     only (libcurl also to SOCKS).
//
// Every exchange is bounded three ways (unless timeoutSeconds is -1): a stall limit (no byte moved for the
// time-out), a minimum average speed once the grace period is over, and an overall deadline. A server on the
// path that drips a byte a second can therefore hold a request for the deadline at most, never for hours.
#include <string>

namespace nubivex {

inline constexpr const char* kDefaultHeaderBlock =
    "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; "
    "2Pac; .NET CLR 2.0.50727; .NET CLR 3.0.04506.648; .NET CLR 3.5.21022)\r\nContent-Type: "
    "application/x-www-form-urlencoded";

inline constexpr std::size_t kMaxResponseBytes = 8u * 1024u * 1024u;  // a larger body counts as a failure

// Why a request gave no body.
enum class HttpFailure {
  kNone,        // a response came (its status is in HttpOptions::status, whatever it is)
  kConnect,     // the host could not be resolved or reached, or refused the connection
  kStalled,     // nothing moved for the time-out: connecting, sending or receiving
  kTooSlow,     // bytes kept coming, but slower on average than the minimum speed
  kDeadline,    // the whole exchange took longer than the overall deadline
  kTooLarge,    // the body or the header text passed its cap
  kUnusable,    // anything else: a broken answer, a bad URL or scheme, a redirect loop, an internal failure
};
// A short English phrase for messages, e.g. "timed out (no data for 15 s)".
const char* HttpFailureText(HttpFailure failure);

inline constexpr int kDefaultDeadlineSeconds = 30;
inline constexpr int kDefaultMinBytesPerSecond = 1024;
inline constexpr int kDefaultSpeedGraceSeconds = 10;

// Parameters besides the URL, with their defaults. Fields marked in/out or out are written back.
struct HttpOptions {
  int method = 0;                  // 1: POST, anything else: GET
  std::string postText;            // body when postBytes is empty
  std::string cookies;             // in/out: sent as Cookie; afterwards merged with the returned cookies
  std::string returnedCookies;     // out
  std::string extraHeaders;        // in/out: CR LF separated lines; empty: "Referer: " + url + default block
  std::string location;            // out: the Location value, else the whole header text; not cleared first
  bool noRedirect = false;
  std::string postBytes;           // body bytes; win over postText when not empty
  std::string proxy;               // host:port
  std::string responseHeaders;     // out
  int timeoutSeconds = 0;          // -1: the library's own; < 1: 15 s; n: n s (connect, and a receive stall)
  std::string proxyUser;
  std::string proxyPassword;
  int proxyFlag = 1;
  int deadlineSeconds = 0;         // the whole exchange; < 1: kDefaultDeadlineSeconds
  int minBytesPerSecond = -1;      // average over the exchange once the grace is over; < 0: default; 0: none
  int speedGraceSeconds = 0;       // < 1: kDefaultSpeedGraceSeconds
  HttpFailure failure = HttpFailure::kNone;  // out
  long status = 0;                 // out: the final response's HTTP status, 0 without a response
};

// Returns the response body as raw bytes (whatever the status), or empty bytes on any failure.
std::string HttpRequest(const std::string& url, HttpOptions& options);
// The same with the method and the header lines alone; the same in both builds, so it lives here.
inline std::string HttpRequest(const std::string& url, int method = 0, const std::string& extraHeaders = {}) {
  HttpOptions options;
  options.method = method;
  options.extraHeaders = extraHeaders;
  return HttpRequest(url, options);
}

}  // namespace nubivex
