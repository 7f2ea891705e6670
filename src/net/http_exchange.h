#pragma once
// What every HttpRequest implementation shares, so that both send the same request and report the same way:
// the request headers in their order, the bounds of an exchange (stall, minimum speed, deadline) and how a
// finished exchange is written back into HttpOptions. Pure functions and one small value class; no I/O, no
// threads of its own, nothing throws.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_request.h"

namespace nubivex {

// Response header text beyond this is not a real server; treat it like an oversized body. It stays below
// libcurl's own limit (300 KiB), so that both builds name the failure kTooLarge.
inline constexpr std::size_t kMaxHeaderBytes = 256u * 1024u;
inline constexpr int kMaxRedirects = 10;
inline constexpr int kDefaultTimeoutSeconds = 15;
// What timeoutSeconds -1 leaves the connection set-up: the bound libcurl applies by itself.
inline constexpr int kUnboundedConnectSeconds = 300;

struct RequestHeader {
  std::string name;
  std::string value;
};

// The caller's headers in the order they go out: Cookie (when options.cookies is not empty), then each line of
// options.extraHeaders. An empty extraHeaders is first set to "Referer: " + url + kDefaultHeaderBlock (written
// back, as the contract says). A line the request object could not send (no colon, a name that is not a token,
// a value with CR, LF or NUL) is left out; values are trimmed.
std::vector<RequestHeader> RequestHeaders(const std::string& url, HttpOptions& options);
bool HasRequestHeader(const std::vector<RequestHeader>& headers, std::string_view name);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

// Writes a finished exchange back: failure, status, responseHeaders (the final response's header lines, each
// ended by CR LF), returnedCookies, the merged cookies and location. On failure (ok false) the texts are
// emptied and only the caller's cookies are normalised. headerLines hold no status line and no line ends.
void FinishExchange(HttpOptions& options, bool ok, HttpFailure failure, long status,
                    const std::vector<std::string>& headerLines);

// The bounds of one exchange besides the connection time-out. The owner feeds it the running byte counts about
// as often as it likes (at least once a second); it says which bound, if any, ended the exchange. One per
// exchange, used by one thread.
class ExchangeWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Reads timeoutSeconds, deadlineSeconds, minBytesPerSecond and speedGraceSeconds; timeoutSeconds -1 leaves
  // the exchange unbounded.
  explicit ExchangeWatch(const HttpOptions& options, Clock::time_point now = Clock::now());

  bool bounded() const { return bounded_; }
  // The connection set-up's own limit (name lookup, connect, TLS handshake) of each connection.
  Clock::duration connectLimit() const { return connectLimit_; }
  // The stall clock starts once the request goes out; connecting is bounded by connectLimit().
  void RequestSent(Clock::time_point now);
  bool requestSent() const { return requestSent_; }
  // moved: every byte sent and received so far; received: every byte of the answer (headers too).
  // Returns kDeadline, kStalled or kTooSlow once one of those bounds is passed, else kNone.
  HttpFailure Update(std::int64_t moved, std::int64_t received, Clock::time_point now);
  // The time until the deadline (zero when passed; a day when unbounded).
  Clock::duration untilDeadline(Clock::time_point now) const;

 private:
  bool bounded_ = false;
  Clock::duration connectLimit_{};
  Clock::duration stallLimit_{};
  Clock::duration deadline_{};
  Clock::duration speedGrace_{};
  double minBytesPerSecond_ = 0;
  Clock::time_point started_;
  Clock::time_point lastActivity_;
  Clock::time_point firstByteAt_{};  // the first byte of the answer; the minimum speed is measured from it
  std::int64_t lastMoved_ = -1;
  bool requestSent_ = false;
};

}  // namespace nubivex
