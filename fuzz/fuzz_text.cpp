// Text primitives on arbitrary bytes: no crash, no undefined behaviour, and the invariants below hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "fuzz_check.h"

namespace {

// Reference unit lengths straight from the table of well-formed byte sequences: a well-formed sequence, else
// the longest start of one (at least one byte).
std::size_t RefUnit(std::string_view s, std::size_t i) {
  struct Row {
    unsigned char lead0, lead1, second0, second1;
    int len;
  };
  static constexpr Row kRows[] = {
      {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
      {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
      {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  const auto b = static_cast<unsigned char>(s[i]);
  for (const Row& r : kRows) {
    if (b < r.lead0 || b > r.lead1) continue;
    std::size_t n = 1;
    for (int k = 1; k < r.len; ++k) {
      if (i + n >= s.size()) return n;
      const auto c = static_cast<unsigned char>(s[i + n]);
      const unsigned char lo = k == 1 ? r.second0 : 0x80, hi = k == 1 ? r.second1 : 0xBF;
      if (c < lo || c > hi) return n;
      ++n;
    }
    return n;
  }
  return 1;
}

std::vector<bool> RefBoundaries(std::string_view s) {
  std::vector<bool> at(s.size() + 1, false);
  for (std::size_t i = 0; i < s.size(); i += RefUnit(s, i)) at[i] = true;
  at[s.size()] = true;
  return at;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = RefUnit(s, i);
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t want = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (b >= 0x80 && b < 0xC2) return false;
    if (b > 0xF4 || n != want) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // First byte: needle length; second: start position. The rest is the text (needle taken from its end).
  const std::size_t needleLen = data[0] % 8;
  const int start = data[1] % 64;
  std::string_view all(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string_view needle = all.substr(all.size() - std::min(needleLen, all.size()));
  const std::string_view text = all.substr(0, all.size() - needle.size());
  using namespace nubivex;

  const std::vector<bool> boundary = RefBoundaries(text);

  // Search: the naive search over reference boundaries is the answer.
  int expected = -1, expectedLast = -1;
  if (!needle.empty()) {
    for (std::size_t b = 0; b + needle.size() <= text.size(); ++b) {
      if (!boundary[b] || text.compare(b, needle.size(), needle) != 0) continue;
      if (expected < 0 && static_cast<int>(b) + 1 >= std::max(start, 1)) expected = static_cast<int>(b) + 1;
      expectedLast = static_cast<int>(b) + 1;
    }
  }
  Check(TextFind(text, needle, start) == expected);
  Check(TextFindLast(text, needle) == expectedLast);
  Check(TextContains(text, needle) == (needle.empty() ? !text.empty() : expectedLast > 0));
  const int folded = TextFind(text, needle, start, true);
  Check(folded == -1 || (boundary[static_cast<std::size_t>(folded - 1)] && folded <= static_cast<int>(text.size())));
  if (expected > 0) Check(folded > 0 && folded <= expected);

  // Split: the pieces joined by the separator give the text back (the final separator aside).
  const std::vector<std::string> pieces = TextSplit(text, needle);
  if (text.empty()) {
    Check(pieces.empty());
  } else {
    std::string joined;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (k) joined += needle;
      joined += pieces[k];
    }
    Check(joined == text || joined + std::string(needle) == text);
  }

  // Trim and remove spaces.
  const std::string trimmed = TextTrim(text);
  Check(text.find(trimmed) != std::string_view::npos);
  Check(TextTrim(trimmed) == trimmed);
  Check(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '));
  const std::string nospace = TextRemoveSpaces(text);
  Check(nospace.find(' ') == std::string::npos && nospace.size() <= text.size());
  // (In broken text the bytes either side of a removed space can join into a new U+3000.)
  if (IsValidUtf8(text)) Check(TextRemoveSpaces(nospace) == nospace);

  // Left and right add up to the whole.
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size(); i += RefUnit(text, i)) ++units;
  const int n = start % (static_cast<int>(units) + 2);
  const int rest = static_cast<int>(units) - n;
  Check(TextLeft(text, n) + (rest > 0 ? TextRight(text, rest) : std::string()) == text || n > static_cast<int>(units));
  const std::string cut = TextCutBytes(text, static_cast<std::size_t>(start));
  Check(cut.size() <= static_cast<std::size_t>(start) || cut.size() == text.size());
  Check(text.substr(0, cut.size()) == cut && boundary[cut.size()]);

  // Replace: with the needle itself nothing changes.
  Check(TextReplaceAll(text, needle, needle) == text);
  Check(TextReplaceFirst(text, needle, needle) == text);
  Check(TextReplaceAll(text, needle, "").size() <= text.size());

  (void)TextToInt(text);

  // Encoders.
  const std::string encoded = PercentEncode(text);
  Check(encoded.size() >= text.size() && encoded.size() <= 3 * text.size());
  for (const char c : encoded) {
    Check((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
          c == '%');
  }
  Check(DecodeCharacterReferences(text).size() <= text.size());
  const std::string valid = ToValidUtf8(text);
  Check(IsValidUtf8(valid));
  Check(ToValidUtf8(valid) == valid);
  if (IsValidUtf8(text)) Check(valid == text);
  Check(IsValidUtf8(DecodeCharacterReferences(valid)));
  return 0;
}
