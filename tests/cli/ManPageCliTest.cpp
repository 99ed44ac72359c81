// SPDX-License-Identifier: GPL-3.0-or-later
// The manual page shipped with tamrel-cli names every command and every option that the
// program's own help pages name, so that the page never falls behind the program.
#include <gtest/gtest.h>

#include <sstream>

#include "ManPage.h"
#include "RunCommand.h"

namespace tamrel {
namespace {

// The commands the overview's usage lines name ("  tamrel-cli list ..." gives list).
std::set<std::string> commandsIn(const std::string& overview) {
  std::set<std::string> commands;
  std::istringstream in(overview);
  for (std::string line; std::getline(in, line) && !line.empty();) {
    const std::string prefix = "  tamrel-cli ";
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string word = line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size());
    if (!word.empty() && word[0] != '-' && word != "COMMAND") commands.insert(word);
  }
  return commands;
}

TEST(ManPage, TheCliPageNamesEveryCommandAndOptionOfTheHelp) {
  const std::string page = test::manPageText(TAMREL_SOURCE_DIR "/docs/man/tamrel-cli.1");
  ASSERT_FALSE(page.empty());
  const auto overview = test::runCommand(TAMREL_CLI, {"--help"});
  ASSERT_EQ(overview.status, 0);
  const std::set<std::string> commands = commandsIn(overview.out);
  EXPECT_GE(commands.size(), 9u) << overview.out;
  std::set<std::string> options = test::optionsIn(overview.out);
  for (const std::string& command : commands) {
    EXPECT_NE(page.find("\n.B " + command + "\n"), std::string::npos) << "no paragraph on " << command;
    const auto help = test::runCommand(TAMREL_CLI, {command, "--help"});
    ASSERT_EQ(help.status, 0) << command;
    const std::set<std::string> own = test::optionsIn(help.out);
    options.insert(own.begin(), own.end());
  }
  EXPECT_TRUE(options.count("--dry-run") && options.count("-j") && options.count("--")) << "the help was read";
  for (const std::string& option : options) EXPECT_TRUE(test::namesOption(page, option)) << option << " is not on the page";
}

}  // namespace
}  // namespace tamrel
