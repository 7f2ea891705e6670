// Any bytes into the terminal cleaner and the table formatter: what comes out is well-formed UTF-8 holding no
// control character (C0, DEL, C1) but the table's own line ends, and text that has none passes unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "weather/terminal_table.h"

namespace {

// Length of the unit at s[i] from the table of well-formed byte sequences, and whether it is a whole character
// (else the longest start of one, at least one byte). Written apart from the library's decoder on purpose.
std::size_t RefUnit(std::string_view s, std::size_t i, bool& whole) {
  struct Row {
    unsigned char lead0, lead1, second0, second1;
    int len;
  };
  static constexpr Row kRows[] = {
      {0x00, 0x7F, 0x00, 0x00, 1}, {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
      {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
      {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  const auto b = static_cast<unsigned char>(s[i]);
  whole = false;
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
    whole = true;
    return n;
  }
  return 1;
}

char32_t CodePoint(std::string_view unit) {
  const auto b0 = static_cast<unsigned char>(unit[0]);
  if (unit.size() == 1) return b0;
  char32_t c = b0 & (0x7F >> unit.size());
  for (std::size_t k = 1; k < unit.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(unit[k]) & 0x3F);
  return c;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The cleaner's rule, character by character: a control becomes a space, a broken sequence U+FFFD.
std::string Reference(std::string_view s, bool& hadControlOrBroken) {
  std::string out;
  hadControlOrBroken = false;
  for (std::size_t i = 0; i < s.size();) {
    bool whole = false;
    const std::size_t n = RefUnit(s, i, whole);
    if (!whole) {
      out += "\xEF\xBF\xBD";
      hadControlOrBroken = true;
    } else if (IsControl(CodePoint(s.substr(i, n)))) {
      out += ' ';
      hadControlOrBroken = true;
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  return out;
}

// Well-formed, and no control character except, where allowed, the line feed.
bool Clean(std::string_view s, bool lineFeedAllowed) {
  for (std::size_t i = 0; i < s.size();) {
    bool whole = false;
    const std::size_t n = RefUnit(s, i, whole);
    if (!whole) return false;
    const char32_t c = CodePoint(s.substr(i, n));
    if (IsControl(c) && !(lineFeedAllowed && c == '\n')) return false;
    i += n;
  }
  return true;
}

std::vector<std::string_view> Split(std::string_view s, char at) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == at) {
      parts.push_back(s.substr(from, i - from));
      from = i + 1;
    }
  }
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using nubivex::TerminalSafeText;
  const std::string_view all(reinterpret_cast<const char*>(data), size);

  // The whole input as one text.
  const std::string out = TerminalSafeText(all);
  bool changed = false;
  Check(out == Reference(all, changed));
  Check(Clean(out, false));
  Check(TerminalSafeText(out) == out);
  if (!changed) Check(out == all);
  Check(out.size() <= 3 * all.size());
  Check(nubivex::DisplayWidth(out) <= static_cast<int>(2 * out.size()));

  // A table: the first byte separates the cells, the second the rows, the rest is the cells' text.
  if (size < 2) return 0;
  std::vector<std::vector<std::string>> rows;
  for (const std::string_view row : Split(all.substr(2), all[1])) {
    std::vector<std::string>& cells = rows.emplace_back();
    for (const std::string_view cell : Split(row, all[0])) cells.emplace_back(cell);
  }
  const std::string table = nubivex::FormatTable(rows);
  Check(Clean(table, true));
  const std::vector<std::string_view> lines = Split(table, '\n');
  Check(lines.size() == rows.size() + 1 && lines.back().empty());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    Check(lines[r].empty() || lines[r].back() != ' ');
    // Each cleaned cell stands in its line, in order.
    std::size_t from = 0;
    for (const std::string& cell : rows[r]) {
      std::string safe = TerminalSafeText(cell);
      while (!safe.empty() && safe.back() == ' ') safe.pop_back();
      const std::size_t at = lines[r].find(safe, from);
      Check(at != std::string_view::npos);
      from = at + safe.size();
    }
  }
  return 0;
}
