/*
 * Runs table-driven and randomized tests of the UTF-8-aware string helpers, covering search,
 * split, trim, cut, replace, integer parsing, percent-encoding, character-reference decoding and
 * UTF-8 repair. A rule that recurs is that a search matches only at character boundaries, and a
 * stray continuation byte or an invalid byte counts as a character of its own. For that reason the
 * inputs mix ASCII with multi-byte, cut-off and lone bytes. TextFind and TextFindLast return
 * 1-based byte positions, with -1 for no match. The random tests use fixed seeds, so every run
 * checks the same inputs.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace nubivex {
namespace {

// 中 = E4 B8 AD, 文 = E6 96 87, é = C3 A9, 😀 = F0 9F 98 80, U+3000 = E3 80 80.
const std::string kZhong = "\xE4\xB8\xAD";
// With three-byte characters the positions show byte counting: a character that follows kZhong
// starts at position 4.
const std::string kWen = "\xE6\x96\x87";
// TextTrim, TextRemoveSpaces and TextToInt treat this as a space alongside the ASCII space.
const std::string kIdeoSpace = "\xE3\x80\x80";

// start is the 1-based byte position from which a match may begin, and expected is the 1-based
// position of the match, or -1.
struct FindCase {
  std::string text;
  std::string needle;
  int start;
  bool ignoreCase;
  int expected;
};

// Worked example: {"abcabc", "abc", 2} gives 4, because the match at 1 begins before start and the
// next one starts at byte 4. Starts below 1 act as 1, and starts past the last possible match give
// -1. An empty needle never matches, even in an empty text.
TEST(TextFind, Table) {
  const std::vector<FindCase> cases = {
      {"abcabc", "abc", 0, false, 1},
      {"abcabc", "abc", 1, false, 1},
      {"abcabc", "abc", 2, false, 4},
      {"abcabc", "abc", 4, false, 4},
      {"abcabc", "abc", 5, false, -1},
      {"abcabc", "abc", 100, false, -1},
      {"abcabc", "abc", -5, false, 1},
      {"abc", "", 0, false, -1},
      {"", "a", 0, false, -1},
      {"", "", 0, false, -1},
      {"ab", "abc", 0, false, -1},
      {"abc", "c", 3, false, 3},
      {"abc", "c", 4, false, -1},
      // Multi-byte characters right next to the needle.
      {kZhong + "a", "a", 0, false, 4},
      {"a" + kZhong + "a", "a", 2, false, 5},
      {kZhong + kWen, kWen, 0, false, 4},
      {kZhong + kWen + kZhong, kZhong, 2, false, 7},  // start inside the first character
      {kZhong + kWen + kZhong, kZhong, 4, false, 7},
      // Tail bytes of a character, or bytes that straddle two characters, never match.
      {kZhong, "\xB8\xAD", 0, false, -1},
      {kZhong, "\xAD", 0, false, -1},
      {kZhong + kWen, "\xAD\xE6", 0, false, -1},
      {kZhong + kWen, "\xAD\xE6\x96\x87", 0, false, -1},
      {kZhong + kWen, "\xB8\xAD" + kWen, 0, false, -1},
      // ...but a stray continuation byte is a character of its own and can be found.
      {"a\xAD", "\xAD", 0, false, 2},
      {"\xE4\xB8" "a", "a", 0, false, 3},
      // The second of two matches when the first would start inside a character.
      {kZhong + "\xB8\xAD", "\xB8\xAD", 0, false, 4},
      // Case folding is ASCII only.
      {"xABCx", "abc", 0, true, 2},
      {"xABCx", "abc", 0, false, -1},
      {"x\xC3\x84" "BC", "\xC3\xA4" "bc", 0, true, -1},  // Ä vs ä
      {kZhong + "AbC", "aBc", 0, true, 4},
      {kZhong + "AbC", "\xB8\xAD" "abc", 0, true, -1},
      {"[A]", "[a]", 0, true, 1},
      {"@", "`", 0, true, -1},  // the neighbours of the letters are not letters
  };
  // SCOPED_TRACE attaches the case's inputs to any failure reported in the loop body.
  for (const FindCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "text=\"" << c.text << "\" needle=\"" << c.needle << "\" start=" << c.start
                                    << " ignoreCase=" << c.ignoreCase);
    EXPECT_EQ(TextFind(c.text, c.needle, c.start, c.ignoreCase), c.expected);
  }
}

// TextFindLast takes no start, so the start field is ignored here. Overlapping matches count:
// "aaa" with "aa" gives 2, the later of positions 1 and 2.
TEST(TextFindLast, Table) {
  const std::vector<FindCase> cases = {
      {"abcabc", "abc", 0, false, 4},   {"abc", "x", 0, false, -1},          {"abc", "", 0, false, -1},
      {"x" + kZhong, kZhong, 0, false, 2}, {kZhong + kZhong, "\xB8\xAD", 0, false, -1},
      {kZhong + "\xB8\xAD", "\xB8\xAD", 0, false, 4}, {"aaa", "aa", 0, false, 2},
      {"", "a", 0, false, -1},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "text=\"" << c.text << "\" needle=\"" << c.needle << "\"");
    EXPECT_EQ(TextFindLast(c.text, c.needle), c.expected);
  }
}

// Texts built from known characters have known boundaries; a naive search over them is the reference.
TEST(TextFind, AgreesWithReferenceOnRandomTexts) {
  // Besides ASCII and CJK, the units include a four-byte emoji, an invalid FF byte and a lone B8
  // continuation byte. Each unit must count as one character.
  const std::vector<std::string> units = {"a", "b", kZhong, kWen, "\xC3\xA9", "\xF0\x9F\x98\x80", "\xFF",
                                          "\xB8", kIdeoSpace};
  std::mt19937 rng(12345);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    // Records the byte offset where each unit starts. These are exactly the offsets at which
    // TextFind may report a match.
    std::set<std::size_t> boundaries;
    const int n = static_cast<int>(rng() % 8);
    for (int k = 0; k < n; ++k) {
      boundaries.insert(text.size());
      text += units[rng() % units.size()];
    }
    // Needles: any byte slice of the text (often a partial character), or a random unit.
    std::string needle;
    // Three times in four, the needle is a slice of the text, which may start or end inside a
    // character. Otherwise, and always when the text is empty, it is a whole unit that may not
    // occur in the text at all.
    if (!text.empty() && rng() % 4 != 0) {
      const std::size_t a = rng() % text.size();
      // a is below the size and len runs from 1 to size - a, so the slice is never empty and never
      // runs past the end.
      const std::size_t len = 1 + rng() % (text.size() - a);
      needle = text.substr(a, len);
    } else {
      needle = units[rng() % units.size()];
    }
    // start ranges from 0 to size + 2, which covers starts below 1 as well as starts past the end.
    const int start = static_cast<int>(rng() % (text.size() + 3));
    int expectedFirst = -1, expectedLast = -1;
    for (std::size_t b : boundaries) {
      // A boundary counts only when the whole needle lies inside the text from that offset.
      if (text.compare(b, needle.size(), needle) != 0 || b + needle.size() > text.size()) continue;
      // Offsets are 0-based and results 1-based, hence b + 1. std::max(start, 1) treats starts
      // below 1 as 1. The set is in ascending order, so the first boundary that passes is the
      // earliest match at or after start.
      if (expectedFirst < 0 && static_cast<int>(b) + 1 >= std::max(start, 1)) expectedFirst = static_cast<int>(b) + 1;
      // This is overwritten at every match, so the highest matching boundary is kept.
      expectedLast = static_cast<int>(b) + 1;
    }
    SCOPED_TRACE(testing::Message() << "round " << round);
    EXPECT_EQ(TextFind(text, needle, start), expectedFirst);
    EXPECT_EQ(TextFindLast(text, needle), expectedLast);
    bool containedAtBoundary = false;
    // The needle is never empty here, because every unit and every slice has at least one byte, so
    // the reference is simply any boundary match.
    for (std::size_t b : boundaries) containedAtBoundary |= text.compare(b, needle.size(), needle) == 0;
    EXPECT_EQ(TextContains(text, needle), containedAtBoundary);
  }
}

struct SplitCase {
  std::string text;
  std::string separator;
  std::vector<std::string> expected;
};

// An empty text gives no pieces, and an empty separator leaves the text whole. A trailing
// separator adds no empty piece ("a," gives only "a"), but "a,," still gives "a" and "". A
// separator matches only at boundaries, so the tail byte AD inside 中 splits nothing.
TEST(TextSplit, Table) {
  const std::vector<SplitCase> cases = {
      {"", ",", {}},
      {"", "", {}},
      {"a", ",", {"a"}},
      {"abc", "", {"abc"}},
      {"a,b", ",", {"a", "b"}},
      {",a", ",", {"", "a"}},
      {"a,,b", ",", {"a", "", "b"}},
      {"a,", ",", {"a"}},
      {"a,,", ",", {"a", ""}},
      {",", ",", {""}},
      {",,", ",", {"", ""}},
      {"a<>b<>c", "<>", {"a", "b", "c"}},
      {"a<>", "<>", {"a"}},
      {kZhong + "," + kWen, ",", {kZhong, kWen}},
      {"a\xEF\xBC\x8C" "b", "\xEF\xBC\x8C", {"a", "b"}},  // full-width comma
      {kZhong + kWen, "\xAD", {kZhong + kWen}},           // tail byte is no separator
      {kZhong + kWen, "\xAD\xE6", {kZhong + kWen}},
      {kWen + kZhong + kWen, kZhong, {kWen, kWen}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "text=\"" << c.text << "\" sep=\"" << c.separator << "\"");
    EXPECT_EQ(TextSplit(c.text, c.separator), c.expected);
  }
}

struct MapCase {
  std::string in;
  std::string out;
};

// Only the ASCII space and U+3000 are removed, and only at the ends. Trimming stops at the first
// other character, so tabs, CR and LF stay, and so does any space behind them.
TEST(TextTrim, Table) {
  const std::vector<MapCase> cases = {
      {"", ""},
      {"   ", ""},
      {"  a b  ", "a b"},
      {kIdeoSpace + "a" + kIdeoSpace, "a"},
      {" " + kIdeoSpace + " x " + kIdeoSpace + " ", "x"},
      {kIdeoSpace + kIdeoSpace, ""},
      {"\ta\t", "\ta\t"},
      {"\r\n a \r\n", "\r\n a \r\n"},
      {" " + kZhong + " ", kZhong},
      {"a" + kIdeoSpace + "b", "a" + kIdeoSpace + "b"},
      {"\xE3\x80", "\xE3\x80"},  // a cut-off U+3000 is not a space
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TextTrim(c.in), c.out);
  }
}

// Every ASCII space and U+3000 is removed wherever it appears, while tabs and line breaks are
// kept.
TEST(TextRemoveSpaces, Table) {
  const std::vector<MapCase> cases = {
      {"", ""},
      {" a" + kIdeoSpace + "b c ", "abc"},
      {"a\tb\r\nc", "a\tb\r\nc"},
      {kIdeoSpace + kIdeoSpace, ""},
      {"1 0 1" + kIdeoSpace + "0", "1010"},
      // E3 80 80 inside a longer ill-formed run is still removed as one character.
      {"\xE3\x80\x80\x80", "\x80"},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TextRemoveSpaces(c.in), c.out);
  }
}

struct LeftRightCase {
  std::string text;
  int n;
  std::string left;
  std::string right;
};

// n counts characters, not bytes. For "ab中文" with n = 3, TextLeft gives "ab中" and TextRight gives
// "b中文". An n of 0 or less gives an empty string, and an n beyond the length gives the whole text.
TEST(TextLeftRight, Table) {
  const std::vector<LeftRightCase> cases = {
      {"abc", 0, "", ""},
      {"abc", -1, "", ""},
      {"abc", 2, "ab", "bc"},
      {"abc", 3, "abc", "abc"},
      {"abc", 99, "abc", "abc"},
      {"", 2, "", ""},
      {kZhong + kWen + "ab", 2, kZhong + kWen, "ab"},
      {"ab" + kZhong + kWen, 3, "ab" + kZhong, "b" + kZhong + kWen},
      {kZhong + "\xF0\x9F\x98\x80" + "x", 2, kZhong + "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80" "x"},
      {"\xFF" "a", 1, "\xFF", "a"},
  };
  for (const LeftRightCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " n=" << c.n);
    EXPECT_EQ(TextLeft(c.text, c.n), c.left);
    EXPECT_EQ(TextRight(c.text, c.n), c.right);
  }
}

struct CutCase {
  std::string text;
  std::size_t maxBytes;
  std::string expected;
};

// maxBytes is a byte budget, and the result is the longest prefix of whole characters that fits.
// For example, "a中" cut to 3 bytes keeps only "a", because 中 needs bytes 2 to 4.
TEST(TextCutBytes, Table) {
  const std::vector<CutCase> cases = {
      {"abc", 5, "abc"},
      {"abc", 3, "abc"},
      {"abc", 2, "ab"},
      {"abc", 0, ""},
      {"a" + kZhong, 4, "a" + kZhong},
      {"a" + kZhong, 3, "a"},  // never half a character
      {"a" + kZhong, 2, "a"},
      {kZhong + kWen, 5, kZhong},
      {"\xFF\xFF\xFF", 2, "\xFF\xFF"},
      {"a\xB8\xB8", 2, "a\xB8"},  // stray continuation bytes are characters of their own
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " max=" << c.maxBytes);
    EXPECT_EQ(TextCutBytes(c.text, c.maxBytes), c.expected);
  }
}

// first and all are the expected results of TextReplaceFirst and TextReplaceAll for the same
// inputs.
struct ReplaceCase {
  std::string text, what, with, first, all;
};

// Matches are found left to right without overlap, so "aaa" with "aa" gives "ba" either way, and
// an empty what changes nothing. Only boundary matches are replaced: AD E6 spanning 中 and 文 is
// left alone, while the stray B8 AD after 中 is replaced.
TEST(TextReplace, Table) {
  const std::vector<ReplaceCase> cases = {
      {"a" + kZhong + "a", "a", "b", "b" + kZhong + "a", "b" + kZhong + "b"},
      {"aaa", "aa", "b", "ba", "ba"},
      {"abc", "", "x", "abc", "abc"},
      {"abc", "x", "y", "abc", "abc"},
      {"", "x", "y", "", ""},
      {kZhong + kWen, "\xAD\xE6", "x", kZhong + kWen, kZhong + kWen},
      {"&lt;&lt;", "&lt;", "<", "<&lt;", "<<"},
      {"aXa", "a", "aa", "aaXa", "aaXaa"},  // the replacement is not searched again
      {kZhong + "\xB8\xAD", "\xB8\xAD", "!", kZhong + "!", kZhong + "!"},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " / " << c.what);
    EXPECT_EQ(TextReplaceFirst(c.text, c.what, c.with), c.first);
    EXPECT_EQ(TextReplaceAll(c.text, c.what, c.with), c.all);
  }
}

struct IntCase {
  std::string text;
  int expected;
};

// Full-width forms count as their ASCII counterparts, and leading ASCII white space and U+3000 are
// skipped. After that come at most one sign and the digits up to the first non-digit. The result
// is clamped to the int range, so "-2147483649" gives INT_MIN. Anything else before the digits,
// even a space after the sign, gives 0.
TEST(TextToInt, Table) {
  const std::vector<IntCase> cases = {
      {"12", 12},
      {"\xEF\xBC\x91\xEF\xBC\x92", 12},  // １２
      {"12abc", 12},
      {"abc", 0},
      {"2.5", 2},
      {"-3", -3},
      {"\xEF\xBC\x8D\xEF\xBC\x93", -3},  // －３
      {"+7", 7},
      {"\xEF\xBC\x8B" "7", 7},  // ＋7
      {"  42", 42},
      {"\t\n\r\v\f 5", 5},
      {kIdeoSpace + "5", 5},
      {kIdeoSpace + " " + kIdeoSpace + "\xEF\xBC\x98", 8},
      {"\xEF\xBC\x95\xEF\xBD\x81", 5},  // ５ａ
      {"", 0},
      {"-", 0},
      {"+", 0},
      {" - 3", 0},
      {"1 2", 1},
      {"00012", 12},
      {"0x10", 0},
      {"-0", 0},
      {kZhong + "5", 0},
      {"5" + kZhong, 5},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"99999999999999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"-99999999999999999999999999999", INT_MIN},
      {"35791395", 35791395},
      {"\xEF\xBC\x90", 0},  // ０
      {"\xEF\xBD\x9E", 0},  // ～, the last full-width form, turns into '~'
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToInt(c.text), c.expected);
  }
}

struct ContainsCase {
  std::string haystack, needle;
  bool expected;
};

// An empty needle is contained only in a non-empty text. A needle that starts at a boundary
// matches by exact bytes, even if it ends partway through a character, while one that starts
// inside a character never matches.
TEST(TextContains, Table) {
  const std::vector<ContainsCase> cases = {
      {"", "", false},
      {"a", "", true},
      {"", "a", false},
      {"abc", "b", true},
      {"abc", "B", false},
      {"abc", "abcd", false},
      {kZhong, kZhong, true},
      {kZhong, "\xB8\xAD", false},
      {kZhong, "\xE4\xB8", true},  // a head starts at the boundary: bytes compared exactly
      {kZhong + kWen, "\xAD\xE6", false},
      {"\xE9\x9B\xA8" "夹雪", "\xE9\x9B\xA8", true},  // 雨
  };
  for (const ContainsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.haystack << " / " << c.needle);
    EXPECT_EQ(TextContains(c.haystack, c.needle), c.expected);
  }
}

// Only ASCII letters, digits, '-' and '.' stay as they are. Every other byte, '_', '~' and '*'
// included, becomes % followed by two upper-case hex digits, so each UTF-8 byte of 北京 is encoded
// separately.
TEST(PercentEncode, Table) {
  const std::vector<MapCase> cases = {
      {"", ""},
      {"AZaz09-.", "AZaz09-."},
      {" ", "%20"},
      {"\xE5\x8C\x97\xE4\xBA\xAC", "%E5%8C%97%E4%BA%AC"},  // 北京
      {"_~*", "%5F%7E%2A"},
      {"a/b?c=d&e", "a%2Fb%3Fc%3Dd%26e"},
      {"%", "%25"},
      {std::string("\0\xFF", 2), "%00%FF"},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(PercentEncode(c.in), c.out);
  }
}

// The function decodes lower-case lt, gt, amp, quot and apos, and numeric references in decimal or
// x/X hex, in a single pass. Anything else is copied unchanged: a reference without its semicolon,
// an unknown or upper-case name, an empty or non-digit number, zero, a surrogate, a value above
// U+10FFFF, or a very long digit run. Seven zero-padded digits decode, but eight do not.
TEST(DecodeCharacterReferences, Table) {
  const std::vector<MapCase> cases = {
      {"", ""},
      {"&lt;3\xE7\xBA\xA7", "<3\xE7\xBA\xA7"},  // &lt;3级
      {"&gt;&amp;&quot;&apos;", ">&\"'"},
      {"&#65;&#x42;&#X43;&#x4e2d;", "ABC" + kZhong},
      {"&#128512;", "\xF0\x9F\x98\x80"},
      {"&#0000065;", "A"},
      {"&amp;lt;", "&lt;"},  // one pass only
      {"a & b", "a & b"},
      {"&", "&"},
      {"&&lt;", "&<"},
      {"&lt", "&lt"},
      {"&LT;", "&LT;"},
      {"&nbsp;", "&nbsp;"},
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"&#65", "&#65"},
      {"&#6a;", "&#6a;"},
      {"&#0;", "&#0;"},
      {"&#xD800;", "&#xD800;"},
      {"&#x110000;", "&#x110000;"},
      {"&#1114112;", "&#1114112;"},
      {"&#00000065;", "&#00000065;"},
      {"&#99999999999999999999;", "&#99999999999999999999;"},
      {"&#x1F600;&#", "\xF0\x9F\x98\x80&#"},
      {kZhong + "&lt;" + kWen, kZhong + "<" + kWen},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(DecodeCharacterReferences(c.in), c.out);
  }
}

// A byte that cannot start or continue a valid sequence becomes its own U+FFFD, so overlong forms,
// surrogates and values above U+10FFFF give one replacement per byte. A cut-off but otherwise
// valid prefix such as F0 9F 98 gives a single replacement, and NUL bytes are kept.
TEST(ToValidUtf8, Table) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<MapCase> cases = {
      {"", ""},
      {"abc" + kZhong, "abc" + kZhong},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xFF", fffd},
      {"a\xE4\xB8", "a" + fffd},
      {"\xE4\xB8" "a", fffd + "a"},
      {"\xC0\xAF", fffd + fffd},              // overlong '/'
      {"\xE0\x80\x80", fffd + fffd + fffd},   // overlong NUL
      {"\xED\xA0\x80", fffd + fffd + fffd},   // a surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\xF0\x9F\x98", fffd},
      {"\x80\x80", fffd + fffd},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ToValidUtf8(c.in), c.out);
  }
}

// Feeds in random byte strings of 0 to 15 bytes and requires that a second ToValidUtf8 over the
// first result changes nothing.
TEST(ToValidUtf8, OutputIsAlwaysValidAndStable) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(rng() % 16, '\0');
    for (char& b : bytes) b = static_cast<char>(rng() % 256);
    const std::string once = ToValidUtf8(bytes);
    EXPECT_EQ(ToValidUtf8(once), once);
  }
}

}  // namespace
}  // namespace nubivex
