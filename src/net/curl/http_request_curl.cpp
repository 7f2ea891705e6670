// HttpRequest on libcurl, for the programs without Qt (nubivex-cli, the fuzz targets, the core's tests).
#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "net/http_exchange.h"
#include "net/http_request.h"

namespace nubivex {

namespace {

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

struct Transfer {
  explicit Transfer(const HttpOptions& options) : watch(options) {}

  std::string body;
  std::vector<std::string> headerLines;  // of the latest response only
  std::size_t headerBytes = 0;
  bool tooLarge = false;
  ExchangeWatch watch;
  CURL* easy = nullptr;
  HttpFailure ended = HttpFailure::kNone;  // the bound that ended the exchange
};

// libcurl's own low-speed check averages over a window of several seconds, so a stall after some bytes is
// noticed seconds late; this watches the byte counters directly. Called about once a second, also when idle.
int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(user);
  const auto now = ExchangeWatch::Clock::now();
  if (!t->watch.requestSent()) {
    // Connecting is bounded by the connect time-out; the stall clock starts once the request goes out.
    curl_off_t pretransfer = 0;
    if (curl_easy_getinfo(t->easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer) == CURLE_OK && pretransfer > 0) {
      t->watch.RequestSent(now);
    }
  }
  const auto header = static_cast<curl_off_t>(t->headerBytes);
  t->ended = t->watch.Update(dlnow + ulnow + header, dlnow + header, now);
  return t->ended == HttpFailure::kNone ? 0 : 1;  // non-zero aborts the transfer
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

void Append(HeaderList& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) return;
  list.release();
  list.reset(grown);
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

std::string HttpRequest(const std::string& url, HttpOptions& options) {
  options.failure = HttpFailure::kUnusable;
  options.status = 0;
  if (!GlobalInit()) return {};
  EasyHandle easy(curl_easy_init());
  if (!easy) return {};
  CURL* h = easy.get();

  const bool post = options.method == 1;
  Transfer transfer(options);
  transfer.easy = h;

  // The time-out bounds the connection set-up and any stall while sending or receiving; a slow but steady
  // download still completes as long as it keeps the minimum speed and ends before the deadline.
  if (transfer.watch.bounded()) {
    const long seconds =
        static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(transfer.watch.connectLimit()).count());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, seconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, seconds);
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
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxResponseBytes));

  const std::vector<RequestHeader> wanted = RequestHeaders(url, options);
  HeaderList headers;
  for (const RequestHeader& header : wanted) {
    // "Name:" alone would tell libcurl to drop one of its own headers; "Name;" sends the header with no value.
    Append(headers, header.name + (header.value.empty() ? ";" : ": ") + header.value);
  }
  // Keeps libcurl from adding headers of its own that the caller did not ask for.
  if (!HasRequestHeader(wanted, "Accept")) Append(headers, "Accept:");
  if (post) {
    if (!HasRequestHeader(wanted, "Content-Type")) Append(headers, "Content-Type:");
    Append(headers, "Expect:");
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
  long status = 0;
  if (ok) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  FinishExchange(options, ok, ok ? HttpFailure::kNone : FailureOf(rc, transfer), status, transfer.headerLines);
  return ok ? std::move(transfer.body) : std::string();
}

}  // namespace nubivex
