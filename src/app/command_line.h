#pragma once
// The two questions a terminal or a packaging tool may ask of the desktop program, answered before anything
// else runs: no display is needed, a running copy is not disturbed, and no settings file is read or written.
#include <string>

namespace nubivex {

enum class CommandLineRequest { Run, Version, Help };

// --version, or --help / -h, anywhere before a "--" (the first of them wins); anything else is left to Qt.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv);

// "Nubivex 1.1.0.0" and a line break.
std::string VersionText();
// Usage, what the program is, where its settings live; ends with a line break.
std::string HelpText();

}  // namespace nubivex
