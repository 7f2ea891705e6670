/*
 * Makes downloaded text fit for a terminal and lines it up in columns. TerminalSafeText repairs
 * the UTF-8 and turns control characters into spaces. DisplayWidth decodes each character and
 * looks it up in two sorted range tables. FormatTable runs every cell through TerminalSafeText,
 * measures it with DisplayWidth and pads by the difference.
 */
#include "weather/terminal_table.h"

#include <algorithm>
#include <cstdint>

#include "text/text.h"

namespace nubivex {

namespace {

// An inclusive range of code points; both tables must stay sorted and free of overlaps for the
// search in In.
struct Range {
  char32_t first, last;
};

// East Asian Wide and Fullwidth blocks (Unicode 15, merged into runs).
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

constexpr Range kZero[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0x302A, 0x302D},
    {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

template <std::size_t N>
bool In(const Range (&ranges)[N], char32_t c) {
  // Finds the first range starting above c, so only the range before it can hold c; for U+4E2D
  // that is 0x4E00..0x9FFF, which does.
  const Range* it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                     [](char32_t v, const Range& r) { return v < r.first; });
  return it != std::begin(ranges) && c <= (it - 1)->last;
}

// Decodes one UTF-8 character at text[i]; returns its length (1 for an invalid byte, with c = U+FFFD).
std::size_t Decode(std::string_view text, std::size_t i, char32_t& c) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = b(0);
  // The lead byte gives the length: 0xxxxxxx one, 110xxxxx two, 1110xxxx three, 11110xxx four; any
  // other lead byte gives 0, which is handled like a sequence cut off by the text's end.
  std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > text.size()) {
    c = 0xFFFD;
    return 1;
  }
  c = n == 1 ? lead : n == 2 ? (lead & 0x1F) : n == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) {
      c = 0xFFFD;
      return 1;
    }
    // Each continuation byte adds six bits: E4 B8 AD gives 0x4, then 0x138, then 0x4E2D.
    c = (c << 6) | (b(k) & 0x3F);
  }
  return n;
}

}  // namespace

std::string TerminalSafeText(std::string_view text) {
  // Once the text is well-formed, a C1 control can only be the two bytes C2 80..C2 9F; before, a stray 0x9B
  // or an overlong form of ESC would slip past a byte test.
  const std::string valid = ToValidUtf8(text);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const auto b = static_cast<unsigned char>(valid[i]);
    if (b < 0x20 || b == 0x7F) {
      out += ' ';
    } else if (b == 0xC2 && i + 1 < valid.size() && static_cast<unsigned char>(valid[i + 1]) <= 0x9F) {
      out += ' ';
      ++i;
    } else {
      out += valid[i];
    }
  }
  return out;
}

int DisplayWidth(std::string_view text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    i += Decode(text, i, c);
    // C0 and C1 controls take no column; an invalid byte decodes to U+FFFD, which is in neither
    // table, and so counts 1.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || In(kZero, c)) continue;
    width += In(kWide, c) ? 2 : 1;
  }
  return width;
}

std::string FormatTable(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::vector<std::string>> cells;
  cells.reserve(rows.size());
  std::vector<int> widths;
  for (const auto& row : rows) {
    std::vector<std::string>& safe = cells.emplace_back();
    safe.reserve(row.size());
    // Rows may differ in length; widths grows to the longest row seen, and a column's width counts
    // only the cells that exist in it.
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) {
      safe.push_back(TerminalSafeText(row[c]));
      widths[c] = std::max(widths[c], DisplayWidth(safe.back()));
    }
  }
  std::string out;
  for (const auto& row : cells) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      // The last cell is never padded. With a column width of 4, the cell ab gets 4 spaces and a
      // two-character CJK cell gets 2.
      if (c + 1 < row.size()) line.append(static_cast<std::size_t>(widths[c] - DisplayWidth(row[c]) + 2), ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace nubivex
