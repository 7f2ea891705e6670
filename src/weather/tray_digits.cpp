#include "weather/tray_digits.h"

#include <cstddef>

namespace nubivex {
namespace {

// The caption with full-width forms (U+FF01..U+FF5E) and the ideographic space as ASCII, and U+2212 MINUS SIGN
// as '-'; every other byte as it was (a broken UTF-8 sequence then simply fails the number's grammar).
std::string AsciiForms(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 == 0xE2 || b0 == 0xE3 || b0 == 0xEF) {
      if (i + 2 < text.size()) {
        const unsigned cp = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                            (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
        const bool wellFormed = (static_cast<unsigned char>(text[i + 1]) & 0xC0u) == 0x80u &&
                                (static_cast<unsigned char>(text[i + 2]) & 0xC0u) == 0x80u;
        if (wellFormed && cp >= 0xFF01 && cp <= 0xFF5E) {
          out += static_cast<char>(cp - 0xFEE0);
          i += 3;
          continue;
        }
        if (wellFormed && cp == 0x2212) {
          out += '-';
          i += 3;
          continue;
        }
        if (wellFormed && cp == 0x3000) {
          out += ' ';
          i += 3;
          continue;
        }
      }
    }
    out += text[i];
    ++i;
  }
  return out;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string TrayDigitsText(std::string_view temperatureCaption) {
  const std::string ascii = AsciiForms(temperatureCaption);
  std::string_view s = Trimmed(ascii);
  // One unit at most, the longest spelling first ("°C" before "C").
  for (std::string_view unit : {std::string_view("\u2103"), std::string_view("\u00B0C"), std::string_view("\u00B0"),
                                std::string_view("C")}) {
    if (s.size() >= unit.size() && s.substr(s.size() - unit.size()) == unit) {
      s = Trimmed(s.substr(0, s.size() - unit.size()));
      break;
    }
  }

  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::size_t wholeEnd = 0;
  while (wholeEnd < s.size() && IsDigit(s[wholeEnd])) ++wholeEnd;
  if (wholeEnd == 0) return {};
  std::string_view whole = s.substr(0, wholeEnd);
  std::string_view rest = s.substr(wholeEnd);
  bool roundUp = false;
  if (!rest.empty()) {
    if (rest.front() != '.' || rest.size() < 2) return {};
    for (char c : rest.substr(1)) {
      if (!IsDigit(c)) return {};
    }
    // Half away from zero on the written digits: only the first decimal decides, so "2.4999" stays 2 and no
    // binary fraction can tip a written .5 either way.
    roundUp = rest[1] >= '5';
  }
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  // Three digits are already beyond every bound; counting them first keeps a thousand-digit text from
  // overflowing anything.
  if (whole.size() > 3) return {};
  int value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  if (roundUp) ++value;
  if (negative) value = -value;
  if (value < kTrayDigitsLowest || value > kTrayDigitsHighest) return {};
  return std::to_string(value) + "\u00B0";
}

}  // namespace nubivex
