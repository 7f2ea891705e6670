#include "text/text.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace nubivex {

namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";  // U+3000

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the unit that starts at i: a whole well-formed UTF-8 sequence, or else the maximal ill-formed
// subpart (the lead byte and the continuation bytes that could still have completed it). Every byte that is not
// a continuation byte therefore starts a unit, which keeps boundary tests local.
// `valid` tells whether the unit is a well-formed character.
std::size_t UnitLength(std::string_view s, std::size_t i, bool* valid = nullptr) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (valid) *valid = false;
  if (b0 < 0x80) {
    if (valid) *valid = true;
    return 1;
  }
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;       // no overlong forms
    else if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    else if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;  // stray continuation byte or a byte that never starts a character
  }
  std::size_t len = 1;
  for (std::size_t k = 0; k < need; ++k) {
    if (i + len >= s.size()) return len;
    const auto b = static_cast<unsigned char>(s[i + len]);
    const unsigned char l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
    if (b < l || b > h) return len;
    ++len;
  }
  if (valid) *valid = true;
  return len;
}

// Whether byte offset i starts a unit (or is the end of the text).
bool IsBoundary(std::string_view s, std::size_t i) {
  if (i == 0 || i >= s.size()) return true;
  if (!IsContinuation(static_cast<unsigned char>(s[i]))) return true;
  // A unit is at most four bytes long, so the unit that could swallow byte i starts at most three bytes back,
  // and it starts at the nearest byte that is not a continuation byte.
  for (std::size_t k = 1; k <= 3 && k <= i; ++k) {
    const std::size_t lead = i - k;
    if (!IsContinuation(static_cast<unsigned char>(s[lead]))) return lead + UnitLength(s, lead) <= i;
  }
  return true;  // a run of stray continuation bytes: each is a unit of its own
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsAt(std::string_view text, std::size_t at, std::string_view needle, bool ignoreCase) {
  if (needle.size() > text.size() - at) return false;
  if (!ignoreCase) return text.compare(at, needle.size(), needle) == 0;
  for (std::size_t k = 0; k < needle.size(); ++k) {
    if (FoldAscii(text[at + k]) != FoldAscii(needle[k])) return false;
  }
  return true;
}

// Byte offset of the first boundary match at or after byte `from`, or npos.
std::size_t FindFrom(std::string_view text, std::string_view needle, std::size_t from, bool ignoreCase) {
  if (needle.empty() || from > text.size() || needle.size() > text.size() - from) return std::string_view::npos;
  if (!ignoreCase) {
    std::size_t pos = from;
    while (true) {
      const std::size_t c = text.find(needle, pos);
      if (c == std::string_view::npos) return c;
      if (IsBoundary(text, c)) return c;
      pos = c + 1;
    }
  }
  const std::size_t last = text.size() - needle.size();
  for (std::size_t c = from; c <= last; ++c) {
    if (EqualsAt(text, c, needle, true) && IsBoundary(text, c)) return c;
  }
  return std::string_view::npos;
}

int ToPosition(std::size_t offset) {
  if (offset == std::string_view::npos || offset >= static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return -1;
  return static_cast<int>(offset) + 1;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Code point of a well-formed unit.
std::uint32_t DecodeUnit(std::string_view s, std::size_t i, std::size_t len) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (len == 1) return b0;
  std::uint32_t cp = b0 & (0xFF >> (len + 1));
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

bool IsSpaceUnit(std::string_view s, std::size_t i, std::size_t len) {
  return (len == 1 && s[i] == ' ') || (len == 3 && s.substr(i, 3) == kIdeographicSpace);
}

std::size_t CountUnits(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += UnitLength(s, i)) ++n;
  return n;
}

// Byte offset after the first n units (the whole text when it has fewer).
std::size_t OffsetAfterUnits(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (; i < s.size() && n > 0; --n) i += UnitLength(s, i);
  return i;
}

}  // namespace

int TextFind(std::string_view text, std::string_view needle, int startPos, bool ignoreCase) {
  const std::size_t from = startPos <= 1 ? 0 : static_cast<std::size_t>(startPos) - 1;
  return ToPosition(FindFrom(text, needle, from, ignoreCase));
}

int TextFindLast(std::string_view text, std::string_view needle) {
  if (needle.empty() || needle.size() > text.size()) return -1;
  std::size_t pos = text.size() - needle.size();
  while (true) {
    const std::size_t c = text.rfind(needle, pos);
    if (c == std::string_view::npos) return -1;
    if (IsBoundary(text, c)) return ToPosition(c);
    if (c == 0) return -1;
    pos = c - 1;
  }
}

std::vector<std::string> TextSplit(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t c = FindFrom(text, separator, start, false);
    if (c == std::string_view::npos) break;
    pieces.emplace_back(text.substr(start, c - start));
    start = c + separator.size();
  }
  // The remainder after the last separator; nothing when the text ended with one.
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

std::string TextTrim(std::string_view text) {
  while (true) {
    if (!text.empty() && text.front() == ' ') {
      text.remove_prefix(1);
    } else if (text.substr(0, 3) == kIdeographicSpace) {
      text.remove_prefix(3);
    } else {
      break;
    }
  }
  while (true) {
    if (!text.empty() && text.back() == ' ') {
      text.remove_suffix(1);
    } else if (text.size() >= 3 && text.substr(text.size() - 3) == kIdeographicSpace) {
      text.remove_suffix(3);  // E3 80 80 is always one whole character
    } else {
      break;
    }
  }
  return std::string(text);
}

std::string TextRemoveSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = UnitLength(text, i);
    if (!IsSpaceUnit(text, i, len)) out.append(text.substr(i, len));
    i += len;
  }
  return out;
}

std::string TextLeft(std::string_view text, int n) {
  if (n <= 0) return {};
  return std::string(text.substr(0, OffsetAfterUnits(text, static_cast<std::size_t>(n))));
}

std::string TextRight(std::string_view text, int n) {
  if (n <= 0) return {};
  const std::size_t total = CountUnits(text);
  const auto want = static_cast<std::size_t>(n);
  if (want >= total) return std::string(text);
  return std::string(text.substr(OffsetAfterUnits(text, total - want)));
}

std::string TextCutBytes(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  std::size_t cut = maxBytes;
  while (cut > 0 && !IsBoundary(text, cut)) --cut;
  return std::string(text.substr(0, cut));
}

std::string TextReplaceFirst(std::string_view text, std::string_view what, std::string_view with) {
  const std::size_t c = FindFrom(text, what, 0, false);
  if (c == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() - what.size() + with.size());
  out.append(text.substr(0, c)).append(with).append(text.substr(c + what.size()));
  return out;
}

std::string TextReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t c = FindFrom(text, what, start, false);
    if (c == std::string_view::npos) break;
    out.append(text.substr(start, c - start)).append(with);
    start = c + what.size();
  }
  out.append(text.substr(start));
  return out;
}

int TextToInt(std::string_view text) {
  // Full-width forms first, so that "１２" and "－３" read like "12" and "-3".
  std::string narrow;
  narrow.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool valid = false;
    const std::size_t len = UnitLength(text, i, &valid);
    const std::uint32_t cp = valid ? DecodeUnit(text, i, len) : 0;
    if (valid && cp >= 0xFF01 && cp <= 0xFF5E) {
      narrow += static_cast<char>(cp - 0xFEE0);
    } else if (valid && cp == 0x3000) {
      narrow += ' ';
    } else {
      narrow.append(text.substr(i, len));
    }
    i += len;
  }
  std::size_t i = 0;
  while (i < narrow.size() && (narrow[i] == ' ' || (narrow[i] >= '\t' && narrow[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < narrow.size() && (narrow[i] == '+' || narrow[i] == '-')) {
    negative = narrow[i] == '-';
    ++i;
  }
  // Accumulate as a magnitude and stop growing once past the limit: no overflow whatever the length.
  constexpr std::int64_t kMaxMagnitude = static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1;
  std::int64_t magnitude = 0;
  for (; i < narrow.size() && narrow[i] >= '0' && narrow[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (narrow[i] - '0');
    if (magnitude > kMaxMagnitude) magnitude = kMaxMagnitude;
  }
  if (negative) return static_cast<int>(-magnitude);  // -2^31 at most: fits
  return magnitude > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                      : static_cast<int>(magnitude);
}

bool TextContains(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return !haystack.empty();
  return FindFrom(haystack, needle, 0, false) != std::string_view::npos;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.') {
      out += ch;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

namespace {

// Decodes the reference that starts at text[i] == '&'. On success appends the character, sets `consumed` to
// the reference's length and returns true.
bool DecodeReferenceAt(std::string_view text, std::size_t i, std::string& out, std::size_t& consumed) {
  struct Named {
    std::string_view name;
    char ch;
  };
  static constexpr Named kNamed[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  const std::string_view rest = text.substr(i);
  for (const Named& n : kNamed) {
    if (rest.substr(0, n.name.size()) == n.name) {
      out += n.ch;
      consumed = n.name.size();
      return true;
    }
  }
  if (rest.size() < 4 || rest[1] != '#') return false;
  std::size_t k = 2;
  const bool hex = rest[k] == 'x' || rest[k] == 'X';
  if (hex) ++k;
  const std::size_t firstDigit = k;
  std::uint32_t cp = 0;
  // Seven digits cover U+10FFFF in either base; anything longer is left alone rather than wrapped.
  constexpr std::size_t kMaxDigits = 7;
  for (; k < rest.size(); ++k) {
    const char c = rest[k];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    if (k - firstDigit >= kMaxDigits) return false;
    cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
  }
  if (k == firstDigit || k >= rest.size() || rest[k] != ';') return false;
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  AppendUtf8(out, cp);
  consumed = k + 1;
  return true;
}

}  // namespace

std::string DecodeCharacterReferences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(text.substr(i, amp - i));
    std::size_t consumed = 0;
    if (DecodeReferenceAt(text, amp, out, consumed)) {
      i = amp + consumed;
    } else {
      out += '&';
      i = amp + 1;
    }
  }
  out.append(text.substr(std::min(i, text.size())));
  return out;
}

std::string ToValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    bool valid = false;
    const std::size_t len = UnitLength(bytes, i, &valid);
    if (valid) out.append(bytes.substr(i, len));
    else out.append("\xEF\xBF\xBD");  // one U+FFFD per ill-formed subpart
    i += len;
  }
  return out;
}

}  // namespace nubivex
