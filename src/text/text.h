#pragma once
// Text primitives on UTF-8. Positions are 1-based byte offsets; a search gives -1 when nothing is found.
// A match only ever starts at a character boundary (never inside a multi-byte character). Case folding, where
// asked for, folds the ASCII letters only.
#include <string>
#include <string_view>
#include <vector>

namespace nubivex {

// Position of the first match of needle at or after startPos (0 or 1: the beginning), or -1. An empty needle
// finds nothing. A startPos inside a character starts the search at the next character.
int TextFind(std::string_view text, std::string_view needle, int startPos = 0, bool ignoreCase = false);
// Position of the last match of needle that starts at a character boundary, or -1. Exact case.
int TextFindLast(std::string_view text, std::string_view needle);

// Empty pieces between separators and a leading empty piece are kept; no empty piece after a final separator;
// an empty text gives no pieces. A text without the separator gives itself.
std::vector<std::string> TextSplit(std::string_view text, std::string_view separator);

// Both ends: ASCII space and U+3000. Tabs, CR and LF stay.
std::string TextTrim(std::string_view text);
// Every ASCII space and U+3000, wherever it stands.
std::string TextRemoveSpaces(std::string_view text);

// The first/last n characters (UTF-8 characters); n <= 0 gives the empty text, n beyond the length the whole.
std::string TextLeft(std::string_view text, int n);
std::string TextRight(std::string_view text, int n);

// The longest start of text that is at most maxBytes bytes long and ends at a character boundary.
std::string TextCutBytes(std::string_view text, std::size_t maxBytes);

// Replaces the first occurrence (at a character boundary, exact case) only.
std::string TextReplaceFirst(std::string_view text, std::string_view what, std::string_view with);
std::string TextReplaceAll(std::string_view text, std::string_view what, std::string_view with);

// Full-width forms become ASCII first (U+FF01..U+FF5E, U+3000); then leading white space, an optional sign and
// the digits that follow are read. No digits: 0. Out-of-range values saturate at the 32-bit limits.
int TextToInt(std::string_view text);

// Needle occurs at a character boundary, bytes compared exactly. An empty needle is in every non-empty text
// and in no empty one.
bool TextContains(std::string_view haystack, std::string_view needle);

// Percent-encodes the UTF-8 bytes: A-Z a-z 0-9 '-' '.' stay, everything else becomes %XX (upper-case hex).
std::string PercentEncode(std::string_view text);

// Decodes &lt; &gt; &amp; &quot; &apos; &#NN; &#xNN; in scraped page text; anything else stays as it is.
std::string DecodeCharacterReferences(std::string_view text);

// Replaces bytes that are not valid UTF-8 with U+FFFD, so everything after the download is valid text.
std::string ToValidUtf8(std::string_view bytes);

}  // namespace nubivex
