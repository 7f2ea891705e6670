// The desktop program's own command-line questions; the rest of the command line belongs to Qt.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "app/command_line.h"

namespace nubivex {
namespace {

CommandLineRequest Read(std::initializer_list<const char*> args) {
  std::vector<const char*> argv{"nubivex"};
  argv.insert(argv.end(), args);
  argv.push_back(nullptr);
  return ReadCommandLine(static_cast<int>(argv.size() - 1), argv.data());
}

TEST(CommandLine, VersionAndHelpAreAnsweredAnythingElseRuns) {
  EXPECT_EQ(Read({}), CommandLineRequest::Run);
  EXPECT_EQ(Read({"--version"}), CommandLineRequest::Version);
  EXPECT_EQ(Read({"--help"}), CommandLineRequest::Help);
  EXPECT_EQ(Read({"-h"}), CommandLineRequest::Help);
  // Qt's own options pass through, and do not hide a question after them.
  EXPECT_EQ(Read({"-platform", "offscreen"}), CommandLineRequest::Run);
  EXPECT_EQ(Read({"-platform", "offscreen", "--version"}), CommandLineRequest::Version);
  // The first question wins.
  EXPECT_EQ(Read({"--help", "--version"}), CommandLineRequest::Help);
  // Near misses are not questions.
  EXPECT_EQ(Read({"--versions"}), CommandLineRequest::Run);
  EXPECT_EQ(Read({"-version"}), CommandLineRequest::Run);
  EXPECT_EQ(Read({"--HELP"}), CommandLineRequest::Run);
  // After "--" nothing is an option.
  EXPECT_EQ(Read({"--", "--version"}), CommandLineRequest::Run);
  EXPECT_EQ(ReadCommandLine(0, nullptr), CommandLineRequest::Run);
}

TEST(CommandLine, TheAnswersNameTheProgramItsVersionAndItsSettings) {
  EXPECT_EQ(VersionText(), "Nubivex 1.1.0.0\n");
  const std::string help = HelpText();
  EXPECT_EQ(help.rfind("Usage: nubivex [--version | --help]\n", 0), 0u);
  EXPECT_NE(help.find("Live weather, forecasts and weather alarms for one place"), std::string::npos);
  EXPECT_NE(help.find("$XDG_CONFIG_HOME/nubivex/NubivexConfig.ini"), std::string::npos);
  EXPECT_EQ(help.back(), '\n');
}

}  // namespace
}  // namespace nubivex
