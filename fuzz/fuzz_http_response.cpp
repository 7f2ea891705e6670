// The HTTP answer reader and the request header builder on arbitrary bytes: no crash, the caps hold, an answer
// reads the same however the connection splits it, and no header that goes out can break the request apart.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "net/http_exchange.h"
#include "net/http_response_reader.h"

using namespace nubivex;

namespace {

// Everything the reader exposes after a run, so that two runs can be compared field by field.
struct Outcome {
  bool done, failed;
  long status;
  std::vector<std::string> headers;
  std::string body;
};

// Feeds `piece` bytes at a time and stops at the first Feed that refuses. End() is called only
// when `close` is set. Empty input feeds nothing.
Outcome Read(std::string_view bytes, std::size_t piece, bool close) {
  HttpResponseReader reader;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    if (!reader.Feed(bytes.substr(at, piece))) break;
  }
  if (close) reader.End();
  return {reader.done(), reader.failed(), reader.status(), reader.headerLines(), reader.body()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // The order of the Consume calls fixes how each fuzz input is split. The remaining bytes become
  // the answer.
  const std::size_t piece = in.ConsumeIntegralInRange<std::size_t>(1, 64);
  const bool close = in.ConsumeBool();
  const std::string extraHeaders = in.ConsumeRandomLengthString(256);
  const std::string cookies = in.ConsumeRandomLengthString(64);
  const std::string bytes = in.ConsumeRemainingBytesAsString();

  // A piece one byte longer than the input makes a single Feed of all of it. The split run must
  // match it exactly.
  const Outcome whole = Read(bytes, bytes.size() + 1, close);
  const Outcome pieces = Read(bytes, piece, close);
  Check(whole.done == pieces.done && whole.failed == pieces.failed && whole.status == pieces.status);
  Check(whole.headers == pieces.headers && whole.body == pieces.body);
  Check(!(whole.done && whole.failed));
  // The body is held to kMaxResponseBytes and never outgrows the bytes received.
  Check(whole.body.size() <= kMaxResponseBytes && whole.body.size() <= bytes.size());
  for (const std::string& line : whole.headers) Check(line.find('\n') == std::string::npos);

  HttpOptions options;
  options.extraHeaders = extraHeaders;
  options.cookies = cookies;
  for (const RequestHeader& h : RequestHeaders("http://127.0.0.1/", options)) {
    // The explicit lengths keep the NUL inside the sets of bytes a header name or value must not
    // contain.
    Check(!h.name.empty() && h.name.find_first_of(std::string_view(":\r\n \t\0", 6)) == std::string::npos);
    Check(h.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
  }
  return 0;
}
