// Header, cookie and marker routines on arbitrary text: no crash, and every cut is a piece of its input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/text_between.h"
#include "fuzz_check.h"

using namespace nubivex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string left = in.ConsumeRandomLengthString(16);
  const std::string right = in.ConsumeRandomLengthString(16);
  const int startPos = in.ConsumeIntegralInRange<int>(-2, 64);
  const bool caseSensitive = in.ConsumeBool();
  const std::string cookies = in.ConsumeRandomLengthString(256);
  const std::string text = in.ConsumeRemainingBytesAsString();

  // Whatever TextBetween returns must be a substring of `text`, for any markers, start position
  // (including negative ones) and case mode.
  const std::string between = TextBetween(text, left, right, startPos, caseSensitive);
  Check(between.size() <= text.size());
  Check(between.empty() || text.find(between) != std::string::npos);

  // TextBetweenReverse takes its markers in the opposite order.
  const std::string reverse = TextBetweenReverse(text, right, left);
  Check(reverse.empty() || text.find(reverse) != std::string::npos);

  const std::string name = HeaderName(text);
  const std::string value = HeaderValue(text);
  Check(name.find(':') == std::string::npos);
  // A name and value taken from the same line must be shorter than the line together, unless the
  // text is empty or both parts are empty.
  Check(name.size() + value.size() < text.size() || text.empty() || (name.empty() && value.empty()));
  (void)CookieName(text);

  std::string old = cookies;
  std::string fresh = text;
  // The checks below require the returned text to equal `old` as left after the call, and `fresh`
  // to hold no ASCII space afterwards.
  const std::string merged = MergeCookies(old, fresh);
  Check(merged == old);
  Check(fresh.find(' ') == std::string::npos);
  // The only ASCII spaces left are the ones of the "; " separators.
  for (std::size_t i = 0; i < merged.size(); ++i) {
    // A space at position 0, or one not right after ';', breaks the invariant.
    if (merged[i] == ' ') Check(i > 0 && merged[i - 1] == ';');
  }
  return 0;
}
