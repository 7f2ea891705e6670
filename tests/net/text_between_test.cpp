/*
 * Tables of cases pin down the text-cutting helpers. TextBetween looks for a left marker from a
 * 1-based start position, then for the first right marker after it, with optional case folding.
 * TextBetweenReverse works back from the last right marker. HeaderName and HeaderValue split a
 * header line at its first colon. CookieName, CookieListHasName and MergeCookies work on cookie
 * strings, and MergeCookies rewrites both of its arguments in place. The parameterized suites
 * label each case by its index and print the readable name only when a check fails.
 */
#include "net/text_between.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nubivex {
namespace {

// The fields follow TextBetween's argument order. A startPos of 0 and of 1 both mean the beginning
// of the text.
struct BetweenCase {
  const char* name;
  std::string text;
  std::string left;
  std::string right;
  int startPos;
  bool caseSensitive;
  std::string expected;
};

class TextBetweenTable : public ::testing::TestWithParam<BetweenCase> {};

// An empty expected string covers every miss: no left marker, no right marker after it, a start
// past the end, or an empty marker. Case folding applies to both markers. The placeholder #引号
// matches a double quote in the text, so doubling it matches two quotes.
TEST_P(TextBetweenTable, Cuts) {
  const BetweenCase& c = GetParam();
  EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.startPos, c.caseSensitive), c.expected) << c.name;
}

// Generated test names use the index because the case names hold spaces and non-ASCII text, which
// gtest parameter names may not contain.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBetweenTable,
    ::testing::Values(
        BetweenCase{"sunset", "<span>日落 18:52</span>", "<span>日落 ", "</span>", 0, false, "18:52"},
        BetweenCase{"first left marker wins", "[a][b]", "[", "]", 0, false, "a"},
        BetweenCase{"right searched only after left", "x]y[z]", "[", "]", 0, false, "z"},
        BetweenCase{"right only before left", "]abc[def", "[", "]", 0, false, ""},
        BetweenCase{"no left marker", "abc]", "[", "]", 0, false, ""},
        BetweenCase{"adjacent markers", "<b></b>", "<b>", "</b>", 0, false, ""},
        BetweenCase{"case folded by default", "Set-Cookie: a=1; path=/", "SET-COOKIE:", ";", 0, false, " a=1"},
        BetweenCase{"case sensitive misses", "Set-Cookie: a=1; path=/", "SET-COOKIE:", ";", 0, true, ""},
        BetweenCase{"case sensitive hits", "Set-Cookie: a=1; path=/", "Set-Cookie:", ";", 0, true, " a=1"},
        BetweenCase{"right marker folded too", "<H1>Day</H1>", "<h1>", "</h1>", 0, false, "Day"},
        BetweenCase{"quote placeholder", "id=\"main\" x", "id=#引号", "#引号", 0, false, "main"},
        BetweenCase{"quote placeholder twice", "a\"\"b\"\"c", "#引号#引号", "#引号#引号", 0, false, "b"},
        BetweenCase{"start position skips first", "[a][b]", "[", "]", 4, false, "b"},
        BetweenCase{"start position 1 is the beginning", "[a][b]", "[", "]", 1, false, "a"},
        BetweenCase{"start past the end", "[a]", "[", "]", 50, false, ""},
        BetweenCase{"left marker at the very end", "abc[", "[", "]", 0, false, ""},
        BetweenCase{"multi-byte content", "温度：21℃；", "温度：", "；", 0, false, "21℃"},
        BetweenCase{"empty text", "", "a", "b", 0, false, ""},
        BetweenCase{"empty left marker", "abc", "", "c", 0, false, ""},
        BetweenCase{"empty right marker", "abc", "a", "", 0, false, ""}),
    [](const ::testing::TestParamInfo<BetweenCase>& info) { return "case" + std::to_string(info.index); });

// The fields follow TextBetweenReverse's argument order: the right marker comes before the left
// one.
struct ReverseCase {
  const char* name;
  std::string text;
  std::string right;
  std::string left;
  std::string expected;
};

class TextBetweenReverseTable : public ::testing::TestWithParam<ReverseCase> {};

TEST_P(TextBetweenReverseTable, Cuts) {
  const ReverseCase& c = GetParam();
  EXPECT_EQ(TextBetweenReverse(c.text, c.right, c.left), c.expected) << c.name;
}

// The cut takes the last right marker, then the nearest left marker that ends no later than that
// right marker starts, and compares case exactly. For "<i>x<i>5</i>", the nearest "<i>" before
// "</i>" gives "5". In "aXaY", the nearest "a" touches "Y", so the result is empty. In "ab", the
// left marker "ab" runs past the start of "b", so there is no match.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBetweenReverseTable,
    ::testing::Values(
        ReverseCase{"wind force", "<i>北风</i><i>3-4级</i>", "</i>", "<i>", "3-4级"},
        ReverseCase{"last right, nearest left", "<i>a</i> <i>b</i> tail", "</i>", "<i>", "b"},
        ReverseCase{"single character", "<i>x<i>5</i>", "</i>", "<i>", "5"},
        ReverseCase{"touching markers", "<i></i>", "</i>", "<i>", ""},
        ReverseCase{"no right marker", "<i>abc", "</i>", "<i>", ""},
        ReverseCase{"left only after right", "</i><i>", "</i>", "<i>", ""},
        ReverseCase{"case matters", "<I>3级</I>", "</i>", "<i>", ""},
        ReverseCase{"upper-case markers given", "<I>3级</I>", "</I>", "<I>", "3级"},
        ReverseCase{"left must end before right starts", "ab", "b", "ab", ""},
        ReverseCase{"overlapping candidates", "aXaY", "Y", "a", ""},
        ReverseCase{"quote placeholder", "x=\"v\"", "#引号", "=#引号", "v"},
        ReverseCase{"empty text", "", "a", "b", ""}),
    [](const ::testing::TestParamInfo<ReverseCase>& info) { return "case" + std::to_string(info.index); });

// The name and value are cut at the first colon, so a URL value keeps its own colons. Spaces
// around each part are trimmed, but a tab is kept. A line with no colon gives empty strings for
// both.
TEST(HeaderLine, NameAndValue) {
  struct Case {
    std::string line, name, value;
  };
  const std::vector<Case> cases = {
      {"Accept: */*", "Accept", "*/*"},
      {"no colon here", "", ""},
      {"Referer: http://127.0.0.1:80/a?b=c", "Referer", "http://127.0.0.1:80/a?b=c"},
      {"  X-Spaced  :   v  ", "X-Spaced", "v"},
      {"Empty:", "Empty", ""},
      {":value", "", "value"},
      {"Tab:\tv", "Tab", "\tv"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeaderName(c.line), c.name) << c.line;
    EXPECT_EQ(HeaderValue(c.line), c.value) << c.line;
  }
}

// The name is the text before the first '=', trimmed of spaces. With no '=', it is the whole item,
// trimmed.
TEST(Cookies, CookieName) {
  EXPECT_EQ(CookieName("a=1"), "a");
  EXPECT_EQ(CookieName(" a =1=2"), "a");
  EXPECT_EQ(CookieName(" flag "), "flag");
  EXPECT_EQ(CookieName(""), "");
  EXPECT_EQ(CookieName("=v"), "");
}

// Names are compared exactly, with case, and an empty list matches nothing, not even an empty
// name.
TEST(Cookies, ListHasName) {
  const std::vector<std::string> items = {"a=1", "B=2", "flag"};
  EXPECT_TRUE(CookieListHasName(items, "a"));
  EXPECT_TRUE(CookieListHasName(items, "flag"));
  EXPECT_FALSE(CookieListHasName(items, "b"));  // exact case
  EXPECT_FALSE(CookieListHasName({}, "a"));
  EXPECT_FALSE(CookieListHasName({}, ""));
}

// The first two fields are the inputs. The last two are what the first two must hold after
// MergeCookies has rewritten them in place.
struct MergeCase {
  std::string cookies, newCookies;
  std::string mergedCookies, newAfter;
};

// New items come first, followed by old items whose names no new item has. Pieces lose their
// spaces, including the full-width space, and merged pieces are joined with "; " while the new
// string is rejoined with ";". Items whose value is "deleted" leave the merged list but stay in
// the new string. For example, "b=0; c=3" merged with "a=1; b=2" gives "a=1; b=2; c=3".
TEST(Cookies, Merge) {
  const std::vector<MergeCase> cases = {
      {"a=1; b=2", "b=3", "b=3; a=1", "b=3"},
      {"a=1; c=2", "a=deleted", "c=2", "a=deleted"},
      {"", "", "", ""},
      {"x = 1 ;y=2", "", "x=1; y=2", ""},
      {"a=1;;b=2", "", "a=1; ; b=2", ""},
      {"b=0; c=3", "a=1; b=2", "a=1; b=2; c=3", "a=1;b=2"},
      {"a=1; a=2", "", "a=1", ""},            // of several old items with one name the first survives
      {"", "a=1; a=2", "a=1; a=2", "a=1;a=2"},  // new items are never dropped
      {"a=1;", "", "a=1", ""},                // no empty piece after a final separator
      {"a=deleted", "", "", ""},
      {"s=x\xe3\x80\x80y", "", "s=xy", ""},    // the full-width space goes too
      {"a=1", "b=2;c=deleted", "b=2; a=1", "b=2;c=deleted"},
  };
  for (const MergeCase& c : cases) {
    std::string cookies = c.cookies;
    std::string fresh = c.newCookies;
    const std::string result = MergeCookies(cookies, fresh);
    EXPECT_EQ(cookies, c.mergedCookies) << "cookies=" << c.cookies << " new=" << c.newCookies;
    EXPECT_EQ(fresh, c.newAfter) << "cookies=" << c.cookies << " new=" << c.newCookies;
    // The return value must equal the merged string left in the first argument.
    EXPECT_EQ(result, c.mergedCookies);
  }
}

}  // namespace
}  // namespace nubivex
