#pragma once
// Plain-text tables for a terminal, lined up by what the eye sees: a CJK character takes two columns.
#include <string>
#include <string_view>
#include <vector>

namespace nubivex {

// Downloaded or configured text made fit to print on a terminal: it can neither move the cursor, set the title
// or the clipboard, nor start an escape sequence. Every control character (C0 U+0000..U+001F, DEL, C1
// U+0080..U+009F, line breaks and tabs included) becomes one space; every ill-formed UTF-8 sequence becomes one
// U+FFFD (a raw 0x9B is a CSI on some terminals). The result is valid UTF-8 without a control character; text
// that is already so comes back unchanged. Every line the terminal companion prints, but JSON, goes through it.
std::string TerminalSafeText(std::string_view text);

// Terminal columns taken by a UTF-8 text: East Asian wide and full-width characters count 2, combining marks
// and zero-width characters 0, everything else 1 (an invalid byte counts 1).
int DisplayWidth(std::string_view text);

// The rows as lines, every column but the last padded to its widest cell plus two spaces; each cell goes through
// TerminalSafeText, so a cell never breaks its line and the only control characters are the line ends.
std::string FormatTable(const std::vector<std::vector<std::string>>& rows);

}  // namespace nubivex
