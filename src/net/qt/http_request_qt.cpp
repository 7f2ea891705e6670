// HttpRequest on Qt Network, for the desktop program, which maps Qt Network anyway: one plain socket per
// connection (a TLS socket only for https, so the TLS library is loaded only then), driven by its blocking
// waitFor* calls: the connection set-up in one wait, sending and receiving in short slices so that the bounds
// of the exchange are checked between them; only a host-name lookup (on Qt's lookup threads) is waited for in a
// local event loop. The request is written here byte for byte, so it carries exactly the caller's headers in the
// caller's order, as the libcurl build sends them; the answer is read by HttpResponseReader.
#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QList>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

#include "net/http_exchange.h"
#include "net/http_request.h"
#include "net/http_response_reader.h"

namespace nubivex {

namespace {

using Clock = ExchangeWatch::Clock;

// How long one blocking wait may last before the bounds are checked again.
constexpr auto kSlice = std::chrono::milliseconds(100);

// Where a request goes, taken apart once.
struct Target {
  bool https = false;
  QString host;            // the name or address to connect to (no brackets)
  quint16 port = 0;
  std::string hostHeader;  // "name" or "name:port" when the port is not the scheme's own
  std::string path;        // origin-form: path and query, never empty
  std::string absolute;    // absolute-form, for a proxy
  std::string credentials; // "user:password" of the address, empty when it names none
};

bool ParseTarget(const QUrl& url, Target& t) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
  t.https = scheme == QLatin1String("https");
  const int defaultPort = t.https ? 443 : 80;
  const int port = url.port(defaultPort);
  if (port < 1 || port > 65535) return false;
  t.port = static_cast<quint16>(port);
  t.host = url.host(QUrl::FullyEncoded);
  QString host = t.host;
  if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
  if (port != defaultPort) host += QLatin1Char(':') + QString::number(port);
  QString path = url.path(QUrl::FullyEncoded);
  if (path.isEmpty()) path = QStringLiteral("/");
  if (url.hasQuery()) path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
  t.hostHeader = host.toStdString();
  t.path = path.toStdString();
  t.absolute = (scheme + QLatin1String("://") + host + path).toStdString();
  t.credentials.clear();
  if (!url.userInfo().isEmpty()) {
    t.credentials = (url.userName(QUrl::FullyDecoded) + QLatin1Char(':') + url.password(QUrl::FullyDecoded))
                        .toStdString();
  }
  return true;
}

// "host:port" (an http:// in front is allowed); without a port, 1080 as libcurl assumes.
bool ParseProxy(const std::string& text, QString& host, quint16& port) {
  QString s = QString::fromStdString(text).trimmed();
  if (!s.contains(QLatin1String("://"))) s.prepend(QLatin1String("http://"));
  const QUrl url(s, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) return false;
  const int p = url.port(1080);
  if (p < 1 || p > 65535) return false;
  host = url.host();
  port = static_cast<quint16>(p);
  return true;
}

int Milliseconds(Clock::duration d) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, 24LL * 3600 * 1000));
}

// Looks a name up, waiting until `until` at most; an address needs no lookup. The lookup runs on Qt's own
// lookup threads; this thread waits for it in a local event loop.
HttpFailure Resolve(const QString& host, Clock::time_point until, QList<QHostAddress>& addresses) {
  QHostAddress literal;
  if (literal.setAddress(host)) {
    addresses = {literal};
    return HttpFailure::kNone;
  }
  QEventLoop loop;
  bool answered = false;
  QHostInfo info;
  const int id = QHostInfo::lookupHost(host, &loop, [&](const QHostInfo& result) {
    info = result;
    answered = true;
    loop.quit();
  });
  if (!answered) {
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(Milliseconds(until - Clock::now()));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (!answered) {
    QHostInfo::abortHostLookup(id);
    return HttpFailure::kStalled;
  }
  if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) return HttpFailure::kConnect;
  addresses = info.addresses();
  return HttpFailure::kNone;
}

HttpFailure ConnectFailure(const QAbstractSocket& socket) {
  switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::SocketAccessError:
    case QAbstractSocket::SocketResourceError:
    case QAbstractSocket::UnsupportedSocketOperationError:
      return HttpFailure::kConnect;
    case QAbstractSocket::SocketTimeoutError:
      return HttpFailure::kStalled;  // the set-up took the whole connection time-out
    default:
      return HttpFailure::kUnusable;  // a failed TLS handshake, an unknown certificate, a broken answer
  }
}

// One exchange with one server (or the proxy): connect, send, read one answer.
class Exchange {
 public:
  Exchange(ExchangeWatch& watch, std::int64_t& moved, std::int64_t& received)
      : watch_(watch), moved_(moved), received_(received) {}

  // Opens the connection by `until`: to `host` directly, or for https through a proxy tunnel when `tunnel` is
  // not NoProxy. host is an address unless a tunnel resolves it; peerName is what the certificate must name.
  HttpFailure Open(bool https, const QString& host, quint16 port, const QString& peerName,
                   const QNetworkProxy& tunnel, Clock::time_point until) {
    if (https) {
      if (!QSslSocket::supportsSsl()) return HttpFailure::kUnusable;
      auto tls = std::make_unique<QSslSocket>();
      tls->setProxy(tunnel);
      tls->connectToHostEncrypted(host, port, peerName);
      socket_ = std::move(tls);
    } else {
      socket_ = std::make_unique<QTcpSocket>();
      socket_->setProxy(QNetworkProxy::NoProxy);
      socket_->connectToHost(host, port);
    }
    // One wait for the whole set-up: no byte of ours moves before it ends, so only the connection time-out and
    // the deadline bound it. (A timed-out waitForConnected also drops the attempt, so it cannot be sliced.)
    const Clock::time_point now = Clock::now();
    const int wait = Milliseconds(std::min(until - now, watch_.untilDeadline(now))) + 1;
    const bool ready = https ? static_cast<QSslSocket&>(*socket_).waitForEncrypted(wait)
                             : socket_->waitForConnected(wait);
    if (ready) return HttpFailure::kNone;
    if (const HttpFailure bound = watch_.Update(moved_, received_, Clock::now()); bound != HttpFailure::kNone) {
      return bound;
    }
    // Still connecting or shaking hands when the time was up: the set-up stalled.
    if (socket_->state() != QAbstractSocket::UnconnectedState) return HttpFailure::kStalled;
    return ConnectFailure(*socket_);
  }

  // Sends the request and reads the answer into `reader`. Returns kNone when the answer is complete.
  HttpFailure Run(const std::string& request, HttpResponseReader& reader) {
    watch_.RequestSent(Clock::now());
    socket_->write(request.data(), static_cast<qint64>(request.size()));
    const std::int64_t movedBefore = moved_;
    for (;;) {
      const qint64 pending = socket_->bytesToWrite();
      moved_ = movedBefore + static_cast<std::int64_t>(request.size()) - pending;
      // A server may answer (and close) before it has read the whole request; its answer is read below.
      if (pending == 0 || socket_->state() != QAbstractSocket::ConnectedState) break;
      if (const HttpFailure bound = watch_.Update(moved_, received_, Clock::now()); bound != HttpFailure::kNone) {
        return bound;
      }
      socket_->waitForBytesWritten(static_cast<int>(kSlice.count()));
    }
    for (;;) {
      if (socket_->bytesAvailable() > 0) {
        const QByteArray data = socket_->readAll();
        moved_ += data.size();
        received_ += data.size();
        if (!reader.Feed(std::string_view(data.constData(), static_cast<std::size_t>(data.size())))) break;
      } else if (socket_->state() != QAbstractSocket::ConnectedState) {
        reader.End();
        break;
      }
      if (const HttpFailure bound = watch_.Update(moved_, received_, Clock::now()); bound != HttpFailure::kNone) {
        return bound;
      }
      if (socket_->bytesAvailable() == 0) socket_->waitForReadyRead(static_cast<int>(kSlice.count()));
    }
    return reader.failed() ? reader.failure() : HttpFailure::kNone;
  }

  ~Exchange() {
    if (socket_) socket_->abort();
  }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

 private:
  ExchangeWatch& watch_;
  std::int64_t& moved_;
  std::int64_t& received_;
  std::unique_ptr<QTcpSocket> socket_;
};

std::string RequestText(const char* method, const Target& target, bool viaProxy, const HttpOptions& options,
                        const std::vector<RequestHeader>& headers, const std::string* body) {
  std::string text = method;
  text += ' ';
  text += viaProxy ? target.absolute : target.path;
  text += " HTTP/1.1\r\n";
  if (!HasRequestHeader(headers, "Host")) text += "Host: " + target.hostHeader + "\r\n";
  if (!target.credentials.empty() && !HasRequestHeader(headers, "Authorization")) {
    text += "Authorization: Basic " + QByteArray::fromStdString(target.credentials).toBase64().toStdString() + "\r\n";
  }
  if (viaProxy && !options.proxyUser.empty()) {
    // proxyFlag is carried for callers that set it; Basic is the scheme every proxy understands.
    const QByteArray credentials =
        QByteArray::fromStdString(options.proxyUser + ":" + options.proxyPassword).toBase64();
    text += "Proxy-Authorization: Basic " + credentials.toStdString() + "\r\n";
  }
  for (const RequestHeader& h : headers) {
    text += h.name;
    text += h.value.empty() ? ":" : ": ";
    text += h.value;
    text += "\r\n";
  }
  if (body != nullptr) text += "Content-Length: " + std::to_string(body->size()) + "\r\n";
  text += "\r\n";
  if (body != nullptr) text += *body;
  return text;
}

bool SameOrigin(const Target& a, const Target& b) {
  return a.https == b.https && a.port == b.port && a.host.compare(b.host, Qt::CaseInsensitive) == 0;
}

}  // namespace

std::string HttpRequest(const std::string& url, HttpOptions& options) {
  options.failure = HttpFailure::kUnusable;
  options.status = 0;
  if (QCoreApplication::instance() == nullptr) {
    // Qt's networking needs the application object; a worker that starts after the program began to end has
    // nothing to report to anyway.
    RequestHeaders(url, options);  // writes the default header block back, as every call does
    FinishExchange(options, false, HttpFailure::kUnusable, 0, {});
    return {};
  }
  // A thread that never ran an event loop gets Qt's event dispatcher here, which the sockets' notifiers need.
  const QEventLoop dispatcherForThisThread;
  ExchangeWatch watch(options);
  std::vector<RequestHeader> headers = RequestHeaders(url, options);
  bool post = options.method == 1;
  const std::string& postBody = options.postBytes.empty() ? options.postText : options.postBytes;

  QString proxyHost;
  quint16 proxyPort = 0;
  const bool viaProxy = !options.proxy.empty();
  HttpFailure failure = HttpFailure::kUnusable;
  std::vector<std::string> headerLines;
  long status = 0;
  std::string body;
  std::int64_t moved = 0, received = 0;

  QUrl current(QString::fromStdString(url));
  Target target;
  bool ok = ParseTarget(current, target) && (!viaProxy || ParseProxy(options.proxy, proxyHost, proxyPort));
  for (int hop = 0; ok; ++hop) {
    if (hop > kMaxRedirects) {
      failure = HttpFailure::kUnusable;
      ok = false;
      break;
    }
    // Plain http through a proxy asks the proxy with the whole address; https goes through a tunnel.
    QString connectHost = viaProxy ? proxyHost : target.host;
    QNetworkProxy tunnel(QNetworkProxy::NoProxy);
    QList<QHostAddress> addresses;
    // The lookup and every address tried share the connection time-out, as libcurl's does.
    const Clock::time_point connectUntil =
        Clock::now() + std::min(watch.connectLimit(), watch.untilDeadline(Clock::now()));
    failure = Resolve(connectHost, connectUntil, addresses);
    if (failure != HttpFailure::kNone) {
      ok = false;
      break;
    }
    if (viaProxy && target.https) {
      tunnel = QNetworkProxy(QNetworkProxy::HttpProxy, addresses.first().toString(), proxyPort,
                             QString::fromStdString(options.proxyUser), QString::fromStdString(options.proxyPassword));
      addresses = {QHostAddress()};
    }
    HttpResponseReader reader;
    // Each address in turn, as long as the connection is refused; any other failure ends the exchange.
    std::unique_ptr<Exchange> exchange;
    for (const QHostAddress& address : addresses) {
      exchange = std::make_unique<Exchange>(watch, moved, received);
      const QString host = tunnel.type() == QNetworkProxy::NoProxy ? address.toString() : target.host;
      const quint16 port = viaProxy && !target.https ? proxyPort : target.port;
      failure = exchange->Open(target.https, host, port, target.host, tunnel, connectUntil);
      if (failure != HttpFailure::kConnect) break;
    }
    if (failure == HttpFailure::kNone) {
      const std::string request = RequestText(post ? "POST" : "GET", target, viaProxy && !target.https, options,
                                              headers, post ? &postBody : nullptr);
      failure = exchange->Run(request, reader);
    }
    exchange.reset();
    if (failure != HttpFailure::kNone) {
      ok = false;
      break;
    }
    status = reader.status();
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    const std::string location = reader.Header("Location");
    if (options.noRedirect || !redirect || location.empty()) {
      headerLines = reader.headerLines();
      body = std::move(reader.body());
      break;
    }
    const QUrl next = current.resolved(QUrl(QString::fromStdString(location)));
    Target nextTarget;
    if (!ParseTarget(next, nextTarget)) {
      failure = HttpFailure::kUnusable;
      ok = false;
      break;
    }
    // As browsers do: a redirected form becomes a plain GET unless the server asked to repeat it (307, 308).
    if (status != 307 && status != 308) post = false;
    if (!SameOrigin(target, nextTarget)) {
      // The caller's credentials were meant for the first server only.
      std::erase_if(headers, [](const RequestHeader& h) {
        return EqualsIgnoreAsciiCase(h.name, "Cookie") || EqualsIgnoreAsciiCase(h.name, "Authorization");
      });
    }
    current = next;
    target = nextTarget;
  }
  FinishExchange(options, ok, failure, status, headerLines);
  return ok ? std::move(body) : std::string();
}

}  // namespace nubivex
