// https against a local TLS server with a certificate made for the run. No build trusts it, so both must refuse
// it; the Qt build, told to trust it, must also complete the exchange, and load its TLS library only then.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "net/http_request.h"

#if NUBIVEX_HTTP_QT
#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#endif

namespace nubivex {
namespace {

// Deleters that let std::unique_ptr release the OpenSSL objects with their matching free
// functions.
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
struct CtxFree {
  void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};

// A self-signed certificate for 127.0.0.1, valid for a day.
void MakeCertificate(std::unique_ptr<EVP_PKEY, KeyFree>& key, std::unique_ptr<X509, CertFree>& cert) {
  key.reset(EVP_EC_gen("P-256"));
  cert.reset(X509_new());
  // The value 2 selects X.509 version 3, which the extensions added below require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Starting validity a minute in the past keeps the certificate valid for a client whose clock is
  // slightly behind.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                             0);
  // Giving issuer and subject the same name, with the certificate signed by its own key below,
  // makes it self-signed.
  X509_set_issuer_name(cert.get(), name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
  // The IP subjectAltName lets a client's host check match 127.0.0.1. CA:TRUE lets the certificate
  // serve as its own trust anchor when added as a CA certificate.
  for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                   std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert.get(), ext, -1);
    // X509_add_ext stores its own copy of the extension, so the local one is freed on each pass.
    X509_EXTENSION_free(ext);
  }
  X509_sign(cert.get(), key.get(), EVP_sha256());
}

// Answers every connection on 127.0.0.1 over TLS with one fixed HTTP answer, and counts the requests it read.
class TlsServer {
 public:
  // Binding with sin_port left at zero lets the kernel choose a free port, which getsockname reads
  // back. The thread starts last, after port_, the context and the socket are ready.
  TlsServer() {
    MakeCertificate(key_, cert_);
    ctx_.reset(SSL_CTX_new(TLS_server_method()));
    SSL_CTX_use_certificate(ctx_.get(), cert_.get());
    SSL_CTX_use_PrivateKey(ctx_.get(), key_.get());
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  // stopping_ is set before shutdown so that the accept call woken by shutdown fails, and Run then
  // sees the flag and leaves its loop before join.
  ~TlsServer() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  int requests() const { return requests_; }
  // Serializes the certificate to PEM through a memory BIO. The string copies the bytes before the
  // BIO is freed.
  std::string CertificatePem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert_.get());
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return pem;
  }

 private:
  void Run() {
    while (!stopping_) {
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      // A failed accept, including the one caused by shutdown in the destructor, goes back to the
      // stopping_ check.
      if (c < 0) continue;
      // A five-second receive timeout bounds SSL_read, so a client that stalls cannot block the
      // thread and with it the destructor's join.
      timeval tv{5, 0};
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      SSL* ssl = SSL_new(ctx_.get());
      SSL_set_fd(ssl, c);
      // When the client rejects the certificate the handshake fails, nothing is read and requests_
      // is left unchanged.
      if (SSL_accept(ssl) == 1) {
        std::string request;
        char buf[4096];
        // Reads accumulate until the blank line ending the headers arrives, because a request may
        // come in several records. A read error or close stops the loop early.
        while (request.find("\r\n\r\n") == std::string::npos) {
          const int n = SSL_read(ssl, buf, sizeof buf);
          if (n <= 0) break;
          request.append(buf, static_cast<std::size_t>(n));
        }
        // Only a request whose headers arrived in full is counted and answered.
        if (request.find("\r\n\r\n") != std::string::npos) {
          ++requests_;
          // Content-Length 11 is the length of "secure body" (6 + 1 + 4 characters).
          const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\nsecure body";
          SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
        }
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
      ::close(c);
    }
  }

  std::unique_ptr<EVP_PKEY, KeyFree> key_;
  std::unique_ptr<X509, CertFree> cert_;
  std::unique_ptr<SSL_CTX, CtxFree> ctx_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  // Atomic because the server thread increments it while the test thread reads it.
  std::atomic<int> requests_{0};
};

TEST(HttpRequestTls, UnknownCertificateIsRefused) {
  TlsServer server;
  HttpOptions o;
  o.timeoutSeconds = 5;
  // An empty body with kUnusable and status 0 shows that the request failed at the TLS stage and
  // no HTTP answer was read.
  EXPECT_EQ(HttpRequest(server.url("/secure"), o), "");
  EXPECT_EQ(o.failure, HttpFailure::kUnusable) << HttpFailureText(o.failure);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(server.requests(), 0);  // nothing of the request went to a server that could not prove who it is
}

#if NUBIVEX_HTTP_QT
// Whether the process maps Qt's TLS plugin (which brings the TLS library).
bool TlsPluginMapped() {
  // /proc/self/maps lists every file mapped into the process, including loaded shared libraries.
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libqopensslbackend") != std::string::npos;
}

TEST(HttpRequestTls, TlsIsLoadedOnlyForHttpsAndATrustedServerAnswers) {
  // A loaded library stays mapped, so the "not yet loaded" check below could not pass after TLS
  // was loaded.
  if (TlsPluginMapped()) GTEST_SKIP() << "an earlier test in this process loaded TLS; run this one alone";
  TlsServer server;
  HttpOptions plain;
  HttpRequest("http://127.0.0.1:9/", plain);  // refused, but the whole plain path ran
  EXPECT_EQ(plain.failure, HttpFailure::kConnect);
  // Checked after a complete plain-http attempt, so any TLS loading by the http path would show up
  // here.
  EXPECT_FALSE(TlsPluginMapped());

  // The server's own certificate is added as a trusted CA to the process-wide default
  // configuration, which lets the same self-signed certificate be accepted.
  QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
  trusting.addCaCertificate(QSslCertificate(QByteArray::fromStdString(server.CertificatePem())));
  QSslConfiguration::setDefaultConfiguration(trusting);
  HttpOptions o;
  o.timeoutSeconds = 5;
  EXPECT_EQ(HttpRequest(server.url("/secure"), o), "secure body");
  EXPECT_EQ(o.failure, HttpFailure::kNone) << HttpFailureText(o.failure);
  EXPECT_EQ(o.status, 200);
  EXPECT_TRUE(TlsPluginMapped());
}
#endif

}  // namespace
}  // namespace nubivex
