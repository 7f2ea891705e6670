/*
 * Checks that HttpResponseReader gives the same outcome whether a response arrives whole, one byte
 * at a time or in pieces of seven, and that its size caps stop header lines and bodies that never
 * end. Read drives a fresh reader through Feed calls and an optional End, then copies done,
 * failed, failure, status, header lines and body into a Fed. The table test compares that copy
 * with each case's expectations for every piece size. The cap test calls Feed directly and watches
 * for the call that returns false.
 */
#include "net/http_response_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/http_exchange.h"

namespace nubivex {
namespace {

// The reader's whole outcome after the bytes, so one comparison per field can check a case.
struct Fed {
  bool done = false;
  bool failed = false;
  HttpFailure failure = HttpFailure::kNone;
  long status = 0;
  std::vector<std::string> headers;
  std::string body;
};

// Feeds `bytes` in pieces of `piece` bytes (0: all at once), then the end of the connection when `close`.
Fed Read(const std::string& bytes, std::size_t piece, bool close) {
  HttpResponseReader reader;
  // With piece 0 the step is the whole size, so there is a single Feed call. An empty input gives
  // a step of 0, but the loop condition 0 < 0 fails at once, so no Feed is made and only End can
  // run.
  const std::size_t step = piece == 0 ? bytes.size() : piece;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    // Feeding stops at the first false, as a connection loop would. Any remaining pieces are never
    // offered to a reader that has already finished or failed.
    if (!reader.Feed(std::string_view(bytes).substr(at, step))) break;
  }
  // Without End, an answer that runs to the close stays not done ("to the close, not yet closed").
  // With End, it completes, and an answer cut short fails.
  if (close) reader.End();
  return {reader.done(), reader.failed(), reader.failure(), reader.status(), reader.headerLines(), reader.body()};
}

// The same answer must read the same however the connection splits it, down to one byte at a time.
TEST(HttpResponseReader, AnswersReadAlikeInAnyPieces) {
  // close tells Read to call End after the bytes. A failure other than kNone means done is false
  // and the body stays empty. When the status line never parses ("not HTTP", "HTTP/2 framing",
  // "2x0"), status stays 0. A 304 has no body even with a length. Chunked coding wins over
  // Content-Length. Interim 1xx answers and their header lines are dropped.
  const struct {
    const char* what;
    std::string bytes;
    bool close;  // the connection ends after the bytes
    bool done;
    HttpFailure failure;
    long status;
    std::vector<std::string> headers;
    std::string body;
  } cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nA: b\r\n\r\nhello", false, true, HttpFailure::kNone, 200,
       {"Content-Length: 5", "A: b"}, "hello"},
      {"bytes after the answer are not the body", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA", false, true,
       HttpFailure::kNone, 200, {"Content-Length: 2"}, "ok"},
      {"zero length needs no close", "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n", false, true,
       HttpFailure::kNone, 404, {"Content-Length: 0"}, ""},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\nA\r\n0123456789\r\n1;e=1\r\n!\r\n0\r\n\r\n",
       false, true, HttpFailure::kNone, 200, {"Transfer-Encoding: Chunked"}, "0123456789!"},
      {"chunked wins over a length", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n"
       "2\r\nab\r\n0\r\n\r\n", false, true, HttpFailure::kNone, 200,
       {"Content-Length: 99", "Transfer-Encoding: chunked"}, "ab"},
      {"to the close", "HTTP/1.1 200 OK\r\n\r\nall of it", true, true, HttpFailure::kNone, 200, {}, "all of it"},
      {"to the close, not yet closed", "HTTP/1.1 200 OK\r\n\r\npart", false, false, HttpFailure::kNone, 200, {},
       "part"},
      {"interim answers are skipped with their headers",
       "HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\nHTTP/1.1 103 Early Hints\r\n\r\nHTTP/1.1 201 Created\r\n"
       "Content-Length: 1\r\n\r\nz", false, true, HttpFailure::kNone, 201, {"Content-Length: 1"}, "z"},
      {"not modified has no body", "HTTP/1.1 304 Not Modified\r\nContent-Length: 7\r\n\r\n", false, true,
       HttpFailure::kNone, 304, {"Content-Length: 7"}, ""},
      {"equal repeated lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1, 1\r\n\r\nq", false, true, HttpFailure::kNone,
       200, {"Content-Length: 1, 1"}, "q"},
      {"differing lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1, 2\r\n\r\nq", false, false, HttpFailure::kUnusable,
       200, {"Content-Length: 1, 2"}, ""},
      {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, false,
       HttpFailure::kUnusable, 200, {"Content-Length: -1"}, ""},
      {"a length over the cap", "HTTP/1.1 200 OK\r\nContent-Length: 8388609\r\n\r\n", false, false,
       HttpFailure::kTooLarge, 200, {"Content-Length: 8388609"}, ""},
      {"a chunk over the cap", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n800001\r\n", false, false,
       HttpFailure::kTooLarge, 200, {"Transfer-Encoding: chunked"}, ""},
      {"a chunk size that is no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, false,
       HttpFailure::kUnusable, 200, {"Transfer-Encoding: chunked"}, ""},
      {"a chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nabc\r\n", false,
       false, HttpFailure::kUnusable, 200, {"Transfer-Encoding: chunked"}, ""},
      {"a coding we did not ask for", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", false, false,
       HttpFailure::kUnusable, 200, {"Transfer-Encoding: gzip"}, ""},
      {"cut short in the body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc", true, false,
       HttpFailure::kUnusable, 200, {"Content-Length: 9"}, ""},
      {"cut short in the headers", "HTTP/1.1 200 OK\r\nContent-Le", true, false, HttpFailure::kUnusable, 200, {}, ""},
      {"nothing", "", true, false, HttpFailure::kUnusable, 0, {}, ""},
      {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, false, HttpFailure::kUnusable, 0, {}, ""},
      {"HTTP/2 framing", "HTTP/2 200\r\n\r\n", false, false, HttpFailure::kUnusable, 0, {}, ""},
      {"a status that is no number", "HTTP/1.1 2x0 OK\r\n\r\n", false, false, HttpFailure::kUnusable, 0, {}, ""},
      {"a status line without a reason", "HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n", false, true,
       HttpFailure::kNone, 200, {"Content-Length: 0"}, ""},
  };
  for (const auto& c : cases) {
    // The piece sizes are 0 for the whole input at once, 1 for single bytes, and 7, a size that
    // lines up with no field, so cuts fall inside lines and chunk markers.
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      const Fed fed = Read(c.bytes, piece, c.close);
      const std::string where = std::string(c.what) + ", pieces of " + std::to_string(piece);
      EXPECT_EQ(fed.done, c.done) << where;
      // failed must agree with the failure code: it is true exactly when the code is not kNone.
      EXPECT_EQ(fed.failed, c.failure != HttpFailure::kNone) << where;
      EXPECT_EQ(fed.failure, c.failure) << where;
      EXPECT_EQ(fed.status, c.status) << where;
      EXPECT_EQ(fed.headers, c.headers) << where;
      EXPECT_EQ(fed.body, c.body) << where;
    }
  }
}

// The caps hold however the bytes come: a header line that never ends, and a body that runs past the cap.
TEST(HttpResponseReader, CapsHoldWhileBytesArrive) {
  HttpResponseReader endlessLine;
  EXPECT_TRUE(endlessLine.Feed("HTTP/1.1 200 OK\r\nX: "));
  const std::string kilobyte(1024, 'x');
  bool more = true;
  // The loop offers at most kMaxHeaderBytes plus one more kilobyte of a header line that never
  // ends. It stops at the first refusal, so a final more of false shows that the cap tripped
  // within that span.
  for (std::size_t sent = 0; more && sent <= kMaxHeaderBytes + kilobyte.size(); sent += kilobyte.size()) {
    more = endlessLine.Feed(kilobyte);
  }
  EXPECT_FALSE(more);
  EXPECT_EQ(endlessLine.failure(), HttpFailure::kTooLarge);

  HttpResponseReader endlessBody;
  EXPECT_TRUE(endlessBody.Feed("HTTP/1.1 200 OK\r\n\r\n"));
  const std::string megabyte(1024 * 1024, 'y');
  more = true;
  // The body has no length and no chunking, so it would run to the close. Megabytes are offered
  // only while sent is at most kMaxResponseBytes, so the loop ends by itself one megabyte past the
  // cap.
  for (std::size_t sent = 0; more && sent <= kMaxResponseBytes; sent += megabyte.size()) more = endlessBody.Feed(megabyte);
  EXPECT_FALSE(more);
  EXPECT_EQ(endlessBody.failure(), HttpFailure::kTooLarge);
  // Once the cap trips, the body reads empty rather than holding the bytes gathered so far.
  EXPECT_EQ(endlessBody.body(), "");

  HttpResponseReader exact;
  EXPECT_TRUE(exact.Feed("HTTP/1.1 200 OK\r\n\r\n"));
  // Every Feed must be accepted while the total sent stays within the cap.
  for (std::size_t sent = 0; sent < kMaxResponseBytes; sent += megabyte.size()) EXPECT_TRUE(exact.Feed(megabyte));
  exact.End();
  EXPECT_TRUE(exact.done());
  // A body of exactly kMaxResponseBytes completes at End, so reaching the cap is allowed and only
  // going past it fails.
  EXPECT_EQ(exact.body().size(), kMaxResponseBytes);
}

}  // namespace
}  // namespace nubivex
