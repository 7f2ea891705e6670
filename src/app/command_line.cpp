/*
 * Answers the desktop program's command-line questions: ReadCommandLine scans the arguments once
 * and picks a request, and main prints VersionText or HelpText for it before anything else starts.
 */
#include "app/command_line.h"

#include <string_view>

#include "nubivex_version.h"

namespace nubivex {

CommandLineRequest ReadCommandLine(int argc, const char* const* argv) {
  // Stops at argc or at the first null entry, whichever comes first; argv[0], the program's own
  // name, is skipped.
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view arg = argv[i];
    // Nothing after "--" is looked at, so "nubivex -- --help" runs the program.
    if (arg == "--") break;
    if (arg == "--version") return CommandLineRequest::Version;
    if (arg == "--help" || arg == "-h") return CommandLineRequest::Help;
  }
  return CommandLineRequest::Run;
}

std::string VersionText() { return std::string("Nubivex ") + NUBIVEX_VERSION + "\n"; }

std::string HelpText() {
  // NUBIVEX_SUMMARY is joined by string-literal concatenation, so it must expand to a string
  // literal.
  return "Usage: nubivex [--version | --help]\n"
         "Nubivex: " NUBIVEX_SUMMARY ".\n"
         "\n"
         "  --version   print the version and exit\n"
         "  -h, --help  print this help and exit\n"
         "\n"
         "Without these options the program opens its window and an icon in the notification area. One copy\n"
         "runs per user; starting it again brings the running copy's window to the front. Other arguments are\n"
         "Qt's (for example -platform wayland).\n"
         "\n"
         "Settings: NubivexConfig.ini beside the program while its folder is writable, else\n"
         "$XDG_CONFIG_HOME/nubivex/NubivexConfig.ini (default ~/.config/nubivex/).\n"
         "The weather in a terminal: nubivex-cli --help. Manual: man nubivex.\n";
}

}  // namespace nubivex
