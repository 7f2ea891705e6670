#pragma once
// Small text routines the HTTP layer and the page scrapers rest on.
#include <string>
#include <string_view>
#include <vector>

namespace nubivex {

// Text between the end of the first leftMarker (searched from startPos) and the next rightMarker after it.
// "#引号" in a marker stands for a double quote. ASCII case is ignored unless caseSensitive.
std::string TextBetween(std::string_view text, std::string_view leftMarker, std::string_view rightMarker,
                        int startPos = 0, bool caseSensitive = false);
// Text between the last rightMarker and the last leftMarker wholly before it. Exact case.
std::string TextBetweenReverse(std::string_view text, std::string_view rightMarker, std::string_view leftMarker);

std::string HeaderName(std::string_view line);
std::string HeaderValue(std::string_view line);
std::string CookieName(std::string_view item);
bool CookieListHasName(const std::vector<std::string>& items, std::string_view name);
// Rewrites both: cookies becomes the merged text, newCookies loses its spaces. Returns the new cookies.
std::string MergeCookies(std::string& cookies, std::string& newCookies);

}  // namespace nubivex
