#include "net/text_between.h"

#include "text/text.h"

namespace nubivex {

namespace {

// Markers may spell a double quote as "#引号" so that they can be written inside quoted literals.
std::string ExpandQuoteMarker(std::string_view marker) {
  return TextReplaceAll(marker, "#引号", "\"");
}

}  // namespace

std::string TextBetween(std::string_view text, std::string_view leftMarker, std::string_view rightMarker,
                        int startPos, bool caseSensitive) {
  const std::string left = ExpandQuoteMarker(leftMarker);
  const std::string right = ExpandQuoteMarker(rightMarker);
  // No caller passes an empty marker; treating it as "not found" keeps the result predictable.
  if (text.empty() || left.empty() || right.empty()) return {};

  const bool ignoreCase = !caseSensitive;
  const int p = TextFind(text, left, startPos, ignoreCase);
  if (p < 1) return {};
  const std::size_t s = static_cast<std::size_t>(p) + left.size();  // 1-based, first position after the marker
  if (s > text.size()) return {};
  const int e = TextFind(text, right, static_cast<int>(s), ignoreCase);
  if (e < 1 || static_cast<std::size_t>(e) < s) return {};
  return std::string(text.substr(s - 1, static_cast<std::size_t>(e) - s));
}

std::string TextBetweenReverse(std::string_view text, std::string_view rightMarker, std::string_view leftMarker) {
  const std::string right = ExpandQuoteMarker(rightMarker);
  const std::string left = ExpandQuoteMarker(leftMarker);
  if (text.empty() || left.empty() || right.empty()) return {};

  const int r = TextFindLast(text, right);
  if (r < 1) return {};
  // The left marker must lie wholly before the right one (touching is fine), so search only the text in front
  // of it. That prefix ends at a character boundary because the right marker starts at one.
  const std::string_view before = text.substr(0, static_cast<std::size_t>(r) - 1);
  const int l = TextFindLast(before, left);
  if (l < 1) return {};
  const std::size_t s = static_cast<std::size_t>(l) - 1 + left.size();  // 0-based start of the wanted text
  return std::string(before.substr(s));
}

std::string HeaderName(std::string_view line) {
  const int p = TextFind(line, ":");
  if (p < 1) return {};
  return TextTrim(line.substr(0, static_cast<std::size_t>(p) - 1));
}

std::string HeaderValue(std::string_view line) {
  const int p = TextFind(line, ":");
  if (p < 1) return {};
  return TextTrim(line.substr(static_cast<std::size_t>(p)));
}

std::string CookieName(std::string_view item) {
  const int p = TextFind(item, "=");
  if (p < 1) return TextTrim(item);
  return TextTrim(item.substr(0, static_cast<std::size_t>(p) - 1));
}

bool CookieListHasName(const std::vector<std::string>& items, std::string_view name) {
  for (const std::string& item : items) {
    if (CookieName(item) == name) return true;
  }
  return false;
}

std::string MergeCookies(std::string& cookies, std::string& newCookies) {
  cookies = TextRemoveSpaces(cookies);
  newCookies = TextRemoveSpaces(newCookies);

  const std::vector<std::string> old = TextSplit(cookies, ";");
  std::vector<std::string> merged = TextSplit(newCookies, ";");
  // Old items appended here count for the later ones: of several old items with one name only the first
  // survives, while new items are all kept.
  for (const std::string& item : old) {
    if (!CookieListHasName(merged, CookieName(item))) merged.push_back(item);
  }

  static constexpr std::string_view kDeleted = "=deleted";
  std::string text;
  for (const std::string& item : merged) {
    if (std::string_view(item).ends_with(kDeleted)) continue;
    text += item;
    text += "; ";
  }
  if (text.size() >= 2) text.resize(text.size() - 2);
  cookies = text;
  return text;
}

}  // namespace nubivex
