#pragma once
// Plain-text tables for a terminal, lined up by what the eye sees: a CJK character takes two columns.
#include <string>
#include <string_view>
#include <vector>

namespace nubivex {

// Terminal columns taken by a UTF-8 text: East Asian wide and full-width characters count 2, combining marks
// and zero-width characters 0, everything else 1 (an invalid byte counts 1).
int DisplayWidth(std::string_view text);

// The rows as lines, every column but the last padded to its widest cell plus two spaces; control characters
// in cells become spaces so a cell never breaks its line.
std::string FormatTable(const std::vector<std::vector<std::string>>& rows);

}  // namespace nubivex
