#include "net/http_response_reader.h"

#include <algorithm>

#include "net/http_exchange.h"
#include "text/text.h"

namespace nubivex {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A decimal or hexadecimal count with nothing else in it; false when empty, malformed or absurdly large.
bool ParseCount(std::string_view text, int base, std::uint64_t& value) {
  if (text.empty() || text.size() > 16) return false;
  value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  return true;
}

}  // namespace

bool HttpResponseReader::Fail(HttpFailure failure) {
  state_ = State::kFailed;
  failure_ = failure;
  body_.clear();
  buffer_.clear();
  return false;
}

bool HttpResponseReader::TakeLine(std::string& line) {
  const std::size_t end = buffer_.find('\n');
  if (end == std::string::npos) return false;
  std::size_t length = end;
  if (length > 0 && buffer_[length - 1] == '\r') --length;
  line.assign(buffer_, 0, length);
  buffer_.erase(0, end + 1);
  return true;
}

std::string HttpResponseReader::Header(std::string_view name) const {
  for (const std::string& line : headerLines_) {
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && EqualsIgnoreAsciiCase(std::string_view(line).substr(0, colon), name)) {
      return std::string(Trim(std::string_view(line).substr(colon + 1)));
    }
  }
  return {};
}

bool HttpResponseReader::OnStatusLine(const std::string& line) {
  // "HTTP/1.x NNN reason": anything else (an HTTP/0.9 answer, another protocol) is not an answer we read.
  if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || line[8] != ' ' ||
      (line.size() > 12 && line[12] != ' ')) {
    return Fail(HttpFailure::kUnusable);
  }
  std::uint64_t status = 0;
  if (!ParseCount(std::string_view(line).substr(9, 3), 10, status) || status < 100) {
    return Fail(HttpFailure::kUnusable);
  }
  status_ = static_cast<long>(status);
  headerLines_.clear();
  state_ = State::kHeaders;
  return true;
}

bool HttpResponseReader::OnHeadersEnd() {
  if (status_ < 200) {
    // An interim answer (100 Continue, 103 Early Hints): the real one follows on the same connection.
    state_ = State::kStatusLine;
    return true;
  }
  if (status_ == 204 || status_ == 304) {
    state_ = State::kDone;
    return false;
  }
  const std::string coding = Header("Transfer-Encoding");
  if (!coding.empty()) {
    // Only chunked is ever the last coding of an answer that does not run to the close; no other coding was
    // asked for, so any other is not one we could read.
    std::string lower = coding;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower != "chunked") return Fail(HttpFailure::kUnusable);
    state_ = State::kChunkSize;
    return true;
  }
  const std::string length = Header("Content-Length");
  if (!length.empty()) {
    // Several equal values are allowed to have been folded into one line; differing ones are a broken answer.
    std::uint64_t value = 0;
    bool first = true;
    for (const std::string& piece : TextSplit(length, ",")) {
      std::uint64_t v = 0;
      if (!ParseCount(Trim(piece), 10, v) || (!first && v != value)) return Fail(HttpFailure::kUnusable);
      value = v;
      first = false;
    }
    if (value > kMaxResponseBytes) return Fail(HttpFailure::kTooLarge);
    left_ = value;
    state_ = left_ == 0 ? State::kDone : State::kBody;
    return state_ != State::kDone;
  }
  toClose_ = true;
  state_ = State::kBody;
  return true;
}

bool HttpResponseReader::Feed(std::string_view bytes) {
  if (state_ == State::kDone || state_ == State::kFailed) return false;
  buffer_.append(bytes);
  std::string line;
  for (;;) {
    switch (state_) {
      case State::kStatusLine:
      case State::kHeaders:
      case State::kTrailers: {
        const std::size_t before = buffer_.size();
        if (!TakeLine(line)) {
          // A header line never ends: the cap holds for the part that came so far.
          if (headerBytes_ + buffer_.size() > kMaxHeaderBytes) return Fail(HttpFailure::kTooLarge);
          return true;
        }
        headerBytes_ += before - buffer_.size();
        if (headerBytes_ > kMaxHeaderBytes) return Fail(HttpFailure::kTooLarge);
        if (state_ == State::kStatusLine) {
          if (line.empty() && headerBytes_ <= 2 * 4) continue;  // stray blank lines before an answer
          if (!OnStatusLine(line)) return false;
        } else if (line.empty()) {
          if (state_ == State::kTrailers) {
            state_ = State::kDone;
            return false;
          }
          if (!OnHeadersEnd()) return false;
        } else if (state_ == State::kHeaders) {
          headerLines_.push_back(line);
        }
        break;
      }
      case State::kBody: {
        if (buffer_.empty()) return true;
        std::size_t take = buffer_.size();
        if (!toClose_) take = static_cast<std::size_t>(std::min<std::uint64_t>(take, left_));
        if (body_.size() + take > kMaxResponseBytes) return Fail(HttpFailure::kTooLarge);
        body_.append(buffer_, 0, take);
        buffer_.erase(0, take);
        if (!toClose_) {
          left_ -= take;
          if (left_ == 0) {
            state_ = State::kDone;
            return false;
          }
        }
        return true;
      }
      case State::kChunkSize: {
        if (!TakeLine(line)) return buffer_.size() > 1024 ? Fail(HttpFailure::kUnusable) : true;
        std::string_view size = line;
        size = Trim(size.substr(0, size.find(';')));  // chunk extensions carry nothing we use
        if (!ParseCount(size, 16, left_)) return Fail(HttpFailure::kUnusable);
        if (left_ > kMaxResponseBytes) return Fail(HttpFailure::kTooLarge);
        state_ = left_ == 0 ? State::kTrailers : State::kChunkData;
        break;
      }
      case State::kChunkData: {
        if (buffer_.empty()) return true;
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), left_));
        if (body_.size() + take > kMaxResponseBytes) return Fail(HttpFailure::kTooLarge);
        body_.append(buffer_, 0, take);
        buffer_.erase(0, take);
        left_ -= take;
        if (left_ == 0) state_ = State::kChunkEnd;
        break;
      }
      case State::kChunkEnd: {
        if (!TakeLine(line)) return buffer_.size() > 2 ? Fail(HttpFailure::kUnusable) : true;
        if (!line.empty()) return Fail(HttpFailure::kUnusable);
        state_ = State::kChunkSize;
        break;
      }
      case State::kDone:
      case State::kFailed:
        return false;
    }
  }
}

void HttpResponseReader::End() {
  if (state_ == State::kDone || state_ == State::kFailed) return;
  if (state_ == State::kBody && toClose_) {
    state_ = State::kDone;
    return;
  }
  // Cut short: no answer, part of the header, fewer body bytes than announced, or a chunked body without its end.
  Fail(HttpFailure::kUnusable);
}

}  // namespace nubivex
