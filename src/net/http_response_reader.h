#pragma once
// Reads one HTTP/1.x answer from the bytes of a connection, as they come: the status line, the header lines, and
// the body framed by Content-Length, chunked transfer coding or the end of the connection. Interim (1xx)
// answers are skipped. Pure: no I/O, no threads; one reader per answer, used by one thread. Nothing throws; a
// broken answer or one over its cap (kMaxHeaderBytes of header text, kMaxResponseBytes of body) ends it as
// failed, with kUnusable or kTooLarge.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_request.h"

namespace nubivex {

class HttpResponseReader {
 public:
  // Takes the next bytes of the connection. Returns false once the answer is complete or failed; bytes after a
  // complete answer are ignored.
  bool Feed(std::string_view bytes);
  // The peer closed the connection: ends a body that runs to the close, and fails any other unfinished answer.
  void End();

  bool done() const { return state_ == State::kDone; }
  bool failed() const { return state_ == State::kFailed; }
  HttpFailure failure() const { return failure_; }  // kUnusable or kTooLarge once failed, else kNone

  long status() const { return status_; }
  // The header lines of the final answer, without the status line and without line ends.
  const std::vector<std::string>& headerLines() const { return headerLines_; }
  // The value of the first header line of that name (ASCII case ignored), trimmed; empty when there is none.
  std::string Header(std::string_view name) const;
  std::string& body() { return body_; }

 private:
  enum class State { kStatusLine, kHeaders, kBody, kChunkSize, kChunkData, kChunkEnd, kTrailers, kDone, kFailed };

  bool Fail(HttpFailure failure);
  // Takes one line (without its end) from the buffer; false when no whole line is there yet.
  bool TakeLine(std::string& line);
  bool OnStatusLine(const std::string& line);
  bool OnHeadersEnd();

  State state_ = State::kStatusLine;
  HttpFailure failure_ = HttpFailure::kNone;
  std::string buffer_;            // received bytes not yet taken
  std::size_t headerBytes_ = 0;   // header text of every answer so far, interim ones too
  long status_ = 0;
  std::vector<std::string> headerLines_;
  std::string body_;
  bool toClose_ = false;          // the body runs to the end of the connection
  std::uint64_t left_ = 0;        // bytes still due: of the body (Content-Length) or of the current chunk
};

}  // namespace nubivex
