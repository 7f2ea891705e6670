#include "net/http_request.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "net/text_between.h"
#include "text/text.h"

namespace nubivex {

namespace {

// Response header text beyond this is not a real server; treat it like an oversized body.
constexpr std::size_t kMaxHeaderBytes = 1024u * 1024u;
constexpr long kMaxRedirects = 10;
constexpr int kDefaultTimeoutSeconds = 15;

bool GlobalInit() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ok;
}

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

using Clock = std::chrono::steady_clock;

struct Transfer {
  std::string body;
  std::vector<std::string> headerLines;  // of the latest response only
  std::size_t headerBytes = 0;
  bool tooLarge = false;

  // Stall detection: the exchange is given up when no byte moved in either direction for stallLimit.
  Clock::duration stallLimit{};
  Clock::time_point started = Clock::now();
  Clock::time_point lastActivity = started;
  Clock::time_point firstByteAt{};  // the first byte of the answer; the minimum speed is measured from it
  curl_off_t lastMoved = -1;
  bool requestSent = false;
  CURL* easy = nullptr;

  // The other two bounds; either one ends the exchange and is named in `ended`.
  Clock::duration deadline{};
  Clock::duration speedGrace{};
  double minBytesPerSecond = 0;
  HttpFailure ended = HttpFailure::kNone;
};

// libcurl's own low-speed check averages over a window of several seconds, so a stall after some bytes is
// noticed seconds late; this watches the byte counters directly. Called about once a second, also when idle.
int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(user);
  if (t->stallLimit == Clock::duration{}) return 0;
  const auto now = Clock::now();
  const curl_off_t moved = dlnow + ulnow + static_cast<curl_off_t>(t->headerBytes);
  const curl_off_t received = dlnow + static_cast<curl_off_t>(t->headerBytes);
  if (moved != t->lastMoved) {
    t->lastMoved = moved;
    t->lastActivity = now;
  }
  if (received > 0 && t->firstByteAt == Clock::time_point{}) t->firstByteAt = now;
  if (now - t->started > t->deadline) {
    t->ended = HttpFailure::kDeadline;
    return 1;  // aborts the transfer
  }
  if (!t->requestSent) {
    // Connecting is bounded by the connect time-out; the stall clock starts once the request goes out.
    curl_off_t pretransfer = 0;
    if (curl_easy_getinfo(t->easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer) == CURLE_OK && pretransfer > 0) {
      t->requestSent = true;
      t->lastActivity = now;
    }
    return 0;
  }
  if (now - t->lastActivity > t->stallLimit) {
    t->ended = HttpFailure::kStalled;
    return 1;
  }
  // The average since the answer began: a steady trickle that never stalls still has to keep pace. The time a
  // server thinks before its first byte is not counted (a whole answer after a long pause is fine), and a
  // server that has sent nothing at all is a stall, named as one.
  const bool answering = t->firstByteAt != Clock::time_point{};
  const double seconds = answering ? std::chrono::duration<double>(now - t->firstByteAt).count() : 0.0;
  if (answering && t->minBytesPerSecond > 0 && now - t->firstByteAt > t->speedGrace &&
      static_cast<double>(received) / seconds < t->minBytesPerSecond) {
    t->ended = HttpFailure::kTooSlow;
    return 1;
  }
  return 0;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->body.size() + n > kMaxResponseBytes) {
    t->tooLarge = true;
    return 0;  // makes libcurl abort with a write error
  }
  t->body.append(data, n);
  return n;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  t->headerBytes += n;
  if (t->headerBytes > kMaxHeaderBytes) {
    t->tooLarge = true;
    return 0;
  }
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new status line: a redirect or an interim response came before. Keep the final response's headers.
    t->headerLines.clear();
    return n;
  }
  if (!line.empty()) t->headerLines.emplace_back(line);
  return n;
}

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

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Adds one request header the way the system request object would: a header it cannot send (no name, a name
// that is not a token, a value that would break the request apart) is refused, and the refusal is ignored.
void AddHeader(HeaderList& list, std::vector<std::string>& names, std::string_view name, std::string_view value) {
  if (!IsValidHeaderName(name) || !IsValidHeaderValue(value)) return;
  std::string line(name);
  // "Name:" alone would tell libcurl to drop one of its own headers; "Name;" sends the header with no value.
  line += value.empty() ? ";" : ": ";
  line += value;
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) return;
  list.release();
  list.reset(grown);
  names.emplace_back(name);
}

bool HasHeader(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& n : names) {
    if (EqualsIgnoreCase(n, name)) return true;
  }
  return false;
}

// Keeps libcurl from adding a header of its own that the caller did not ask for.
void SuppressHeader(HeaderList& list, const char* removal) {
  curl_slist* grown = curl_slist_append(list.get(), removal);
  if (grown == nullptr) return;
  list.release();
  list.reset(grown);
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

HttpFailure FailureOf(CURLcode rc, const Transfer& t) {
  if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) return HttpFailure::kTooLarge;
  if (t.ended != HttpFailure::kNone) return t.ended;
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return HttpFailure::kConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::kStalled;
    default:
      return HttpFailure::kUnusable;
  }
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

std::string HttpRequest(const std::string& url, HttpOptions& options) {
  options.failure = HttpFailure::kUnusable;
  options.status = 0;
  if (!GlobalInit()) return {};
  EasyHandle easy(curl_easy_init());
  if (!easy) return {};
  CURL* h = easy.get();

  const bool post = options.method == 1;
  Transfer transfer;
  transfer.easy = h;

  // The time-out bounds the connection set-up and any stall while sending or receiving; a slow but steady
  // download still completes as long as it keeps the minimum speed and ends before the deadline.
  if (options.timeoutSeconds != -1) {
    const long seconds = options.timeoutSeconds < 1 ? kDefaultTimeoutSeconds : options.timeoutSeconds;
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, seconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, seconds);
    transfer.stallLimit = std::chrono::seconds(seconds);
    transfer.deadline =
        std::chrono::seconds(options.deadlineSeconds < 1 ? kDefaultDeadlineSeconds : options.deadlineSeconds);
    transfer.speedGrace = std::chrono::seconds(
        options.speedGraceSeconds < 1 ? kDefaultSpeedGraceSeconds : options.speedGraceSeconds);
    transfer.minBytesPerSecond =
        options.minBytesPerSecond < 0 ? kDefaultMinBytesPerSecond : options.minBytesPerSecond;
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  }

  // An empty proxy text also keeps libcurl from picking a proxy out of the environment.
  curl_easy_setopt(h, CURLOPT_PROXY, options.proxy.c_str());
  if (!options.proxy.empty() && !options.proxyUser.empty()) {
    curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, options.proxyUser.c_str());
    curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, options.proxyPassword.c_str());
    // proxyFlag is carried for callers that set it; libcurl picks the authentication scheme itself.
  }

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, options.noRedirect ? 0L : 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxResponseBytes));

  if (options.extraHeaders.empty()) options.extraHeaders = "Referer: " + url + kDefaultHeaderBlock;

  HeaderList headers;
  std::vector<std::string> names;
  if (!options.cookies.empty()) AddHeader(headers, names, "Cookie", options.cookies);
  for (const std::string& piece : TextSplit(options.extraHeaders, "\r\n")) {
    if (piece.empty()) continue;
    AddHeader(headers, names, HeaderName(piece), HeaderValue(piece));
  }
  if (!HasHeader(names, "Accept")) SuppressHeader(headers, "Accept:");
  if (post) {
    if (!HasHeader(names, "Content-Type")) SuppressHeader(headers, "Content-Type:");
    SuppressHeader(headers, "Expect:");
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  const std::string& postBody = options.postBytes.empty() ? options.postText : options.postBytes;
  if (post) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, postBody.data());
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }

  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);

  const CURLcode rc = curl_easy_perform(h);
  const bool ok = rc == CURLE_OK && !transfer.tooLarge;
  options.failure = ok ? HttpFailure::kNone : FailureOf(rc, transfer);
  options.status = 0;
  if (ok) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &options.status);

  std::string body;
  options.responseHeaders.clear();
  options.returnedCookies.clear();
  if (ok) {
    body = std::move(transfer.body);
    for (const std::string& line : transfer.headerLines) {
      options.responseHeaders += line;
      options.responseHeaders += "\r\n";
    }
    for (const std::string& line : transfer.headerLines) {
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
  return body;
}

std::string HttpRequest(const std::string& url, int method, const std::string& extraHeaders) {
  HttpOptions options;
  options.method = method;
  options.extraHeaders = extraHeaders;
  return HttpRequest(url, options);
}

}  // namespace nubivex
