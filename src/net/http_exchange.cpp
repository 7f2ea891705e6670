#include "net/http_exchange.h"

#include "net/text_between.h"
#include "text/text.h"

namespace nubivex {

namespace {

bool IsTokenChar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsValidHeaderName(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (!IsTokenChar(c)) return false;
  }
  return true;
}

bool IsValidHeaderValue(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Adds one request header the way the system request object would: a header it cannot send (no name, a name
// that is not a token, a value that would break the request apart) is refused, and the refusal is ignored.
void AddHeader(std::vector<RequestHeader>& headers, std::string_view name, std::string_view value) {
  if (!IsValidHeaderName(name) || !IsValidHeaderValue(value)) return;
  headers.push_back({std::string(name), std::string(value)});
}

// The cookie a Set-Cookie line sets: the text after "Set-Cookie:" up to the first ";", or to the end of the
// line when the cookie has no attributes.
bool CookieOfLine(std::string_view line, std::string& cookie) {
  static constexpr std::string_view kMarker = "Set-Cookie:";
  const int p = TextFind(line, kMarker, 0, true);
  if (p < 1) return false;
  cookie = TextBetween(line, kMarker, ";");
  if (cookie.empty() && TextFind(line, ";", p + static_cast<int>(kMarker.size()), false) < 1) {
    cookie = std::string(line.substr(static_cast<std::size_t>(p) - 1 + kMarker.size()));
  }
  cookie = TextTrim(cookie);
  return true;
}

}  // namespace

const char* HttpFailureText(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::kNone: return "no failure";
    case HttpFailure::kConnect: return "could not connect";
    case HttpFailure::kStalled: return "timed out (no data)";
    case HttpFailure::kTooSlow: return "too slow";
    case HttpFailure::kDeadline: return "took too long";
    case HttpFailure::kTooLarge: return "answer too large";
    case HttpFailure::kUnusable: return "unusable answer";
  }
  return "unusable answer";
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::vector<RequestHeader> RequestHeaders(const std::string& url, HttpOptions& options) {
  if (options.extraHeaders.empty()) options.extraHeaders = "Referer: " + url + kDefaultHeaderBlock;
  std::vector<RequestHeader> headers;
  if (!options.cookies.empty()) AddHeader(headers, "Cookie", options.cookies);
  for (const std::string& piece : TextSplit(options.extraHeaders, "\r\n")) {
    if (piece.empty()) continue;
    AddHeader(headers, HeaderName(piece), HeaderValue(piece));
  }
  return headers;
}

bool HasRequestHeader(const std::vector<RequestHeader>& headers, std::string_view name) {
  for (const RequestHeader& h : headers) {
    if (EqualsIgnoreAsciiCase(h.name, name)) return true;
  }
  return false;
}

void FinishExchange(HttpOptions& options, bool ok, HttpFailure failure, long status,
                    const std::vector<std::string>& headerLines) {
  options.failure = ok ? HttpFailure::kNone : failure;
  options.status = ok ? status : 0;
  options.responseHeaders.clear();
  options.returnedCookies.clear();
  if (ok) {
    for (const std::string& line : headerLines) {
      options.responseHeaders += line;
      options.responseHeaders += "\r\n";
    }
    for (const std::string& line : headerLines) {
      if (TextContains(line, "Location:")) options.location = HeaderValue(line);
      std::string cookie;
      if (TextContains(line, "Set-Cookie") && CookieOfLine(line, cookie)) {
        options.returnedCookies += cookie;
        options.returnedCookies += "; ";
      }
    }
    if (options.returnedCookies.size() >= 2) options.returnedCookies.resize(options.returnedCookies.size() - 2);
  }
  MergeCookies(options.cookies, options.returnedCookies);
  if (options.location.empty()) options.location = options.responseHeaders;
}

ExchangeWatch::ExchangeWatch(const HttpOptions& options, Clock::time_point now)
    : started_(now), lastActivity_(now) {
  if (options.timeoutSeconds == -1) {
    connectLimit_ = std::chrono::seconds(kUnboundedConnectSeconds);
    return;
  }
  bounded_ = true;
  const int seconds = options.timeoutSeconds < 1 ? kDefaultTimeoutSeconds : options.timeoutSeconds;
  connectLimit_ = std::chrono::seconds(seconds);
  stallLimit_ = std::chrono::seconds(seconds);
  deadline_ = std::chrono::seconds(options.deadlineSeconds < 1 ? kDefaultDeadlineSeconds : options.deadlineSeconds);
  speedGrace_ =
      std::chrono::seconds(options.speedGraceSeconds < 1 ? kDefaultSpeedGraceSeconds : options.speedGraceSeconds);
  minBytesPerSecond_ = options.minBytesPerSecond < 0 ? kDefaultMinBytesPerSecond : options.minBytesPerSecond;
}

void ExchangeWatch::RequestSent(Clock::time_point now) {
  if (requestSent_) return;
  requestSent_ = true;
  lastActivity_ = now;
}

HttpFailure ExchangeWatch::Update(std::int64_t moved, std::int64_t received, Clock::time_point now) {
  if (!bounded_) return HttpFailure::kNone;
  if (moved != lastMoved_) {
    lastMoved_ = moved;
    lastActivity_ = now;
  }
  if (received > 0 && firstByteAt_ == Clock::time_point{}) firstByteAt_ = now;
  if (now - started_ > deadline_) return HttpFailure::kDeadline;
  if (!requestSent_) return HttpFailure::kNone;
  if (now - lastActivity_ > stallLimit_) return HttpFailure::kStalled;
  // The average since the answer began: a steady trickle that never stalls still has to keep pace. The time a
  // server thinks before its first byte is not counted (a whole answer after a long pause is fine), and a
  // server that has sent nothing at all is a stall, named as one.
  const bool answering = firstByteAt_ != Clock::time_point{};
  const double seconds = answering ? std::chrono::duration<double>(now - firstByteAt_).count() : 0.0;
  if (answering && minBytesPerSecond_ > 0 && now - firstByteAt_ > speedGrace_ &&
      static_cast<double>(received) / seconds < minBytesPerSecond_) {
    return HttpFailure::kTooSlow;
  }
  return HttpFailure::kNone;
}

ExchangeWatch::Clock::duration ExchangeWatch::untilDeadline(Clock::time_point now) const {
  if (!bounded_) return std::chrono::hours(24);
  const Clock::duration left = started_ + deadline_ - now;
  return left > Clock::duration{} ? left : Clock::duration{};
}

}  // namespace nubivex
