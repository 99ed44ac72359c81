// SPDX-License-Identifier: GPL-3.0-or-later
// tamrel-cli COMMAND --help: each command's own page, through the real binary. A page names
// exactly the options its command reads, and each option it names is one the command takes.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "text/Licence.h"
#include "RunCommand.h"
#include "Scripted.h"

namespace tamrel {
namespace {

using test::runCommand;

struct Option {
  std::string name;   // as the page's option column begins
  std::string value;  // a value to give it on the command line, empty when it takes none
};

struct Page {
  std::string command;
  std::vector<Option> options;
};

const std::vector<Option> kBatch = {{"-j", "2"}, {"--drive", "c:=/mnt/c"}, {"--var", "AVEXT=/opt/ext"}, {"--codepage", "1252"}};

std::vector<Option> with(std::vector<Option> own, const std::vector<Option>& more) {
  own.insert(own.end(), more.begin(), more.end());
  return own;
}

const std::vector<Page>& pages() {
  static const std::vector<Page> table = {
      {"list", with({{"--full", ""}, {"--raw", ""}}, kBatch)},
      {"sql", {{"--raw", ""}, {"--var", "AVEXT=/opt/ext"}, {"--codepage", "1252"}}},
      {"check",
       with({{"--missing", ""}, {"--format", "tsv"}, {"--report", "r.html"}, {"--share", "Z:=\\\\srv\\gis"}, {"--", ""}},
            kBatch)},
      {"rewrite", with({{"--yes", ""}, {"-o", "out.apr"}, {"--dry-run", ""}, {"--report", "r.html"}, {"--no-journal", ""}, {"--", ""}}, kBatch)},
      {"replace", with({{"--whole-project", ""},
                        {"--dir", ""},
                        {"--file", ""},
                        {"--same-names", ""},
                        {"--copy", ""},
                        {"--overwrite", ""},
                        {"--map", "rules.txt"},
                        {"--prefix", ""},
                        {"--extensions", ""},
                        {"--to-unc", ""},
                        {"--to-drive", ""},
                        {"--to-var", "GIS=C:/gis"},
                        {"--share", "Z:=//srv/gis"},
                        {"--yes", ""},
                        {"-o", "out.apr"},
                        {"--dry-run", ""},
                        {"--report", "r.html"}, {"--no-journal", ""},
                        {"--", ""}},
                       kBatch)},
      {"sql-replace",
       with({{"--yes", ""}, {"-o", "out.apr"}, {"--dry-run", ""}, {"--report", "r.html"}, {"--no-journal", ""}, {"--", ""}}, kBatch)},
      {"find", with({{"--search", "."}, {"--depth", "1"}, {"--apply", ""}, {"--extensions", ""}, {"--report", "r.html"},
                     {"--no-journal", ""}, {"--", ""}},
                    kBatch)},
  };
  return table;
}

// The lines of a section of a page: those after its heading, up to the next empty line.
std::vector<std::string> section(const std::string& page, const std::string& heading) {
  std::istringstream in(page);
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (inside && line.empty()) break;
    if (inside) lines.push_back(line);
    if (line == heading) inside = true;
  }
  return lines;
}

// The options a page describes: the first word of each option line ("  -j N  ..." gives -j).
std::set<std::string> optionsNamed(const std::string& page) {
  std::set<std::string> names;
  for (const std::string& line : section(page, "Options:")) {
    if (line.rfind("  -", 0) != 0) continue;  // a text going on under the one above
    names.insert(line.substr(2, line.find(' ', 2) - 2));
  }
  return names;
}

TEST(CommandHelp, EachPageNamesExactlyItsCommandsOptions) {
  for (const Page& p : pages()) {
    SCOPED_TRACE(p.command);
    for (const char* flag : {"--help", "-h"}) {
      const auto r = runCommand(TAMREL_CLI, {p.command, flag});
      EXPECT_EQ(r.status, 0) << flag;
      EXPECT_EQ(r.err, "") << flag;
      EXPECT_EQ(r.out.rfind("Usage:\n  tamrel-cli " + p.command + " ", 0), 0u) << r.out;
      std::set<std::string> expected;
      for (const Option& o : p.options) expected.insert(o.name);
      EXPECT_EQ(optionsNamed(r.out), expected) << r.out;
      // Every status the command can end with is told, and an example of the command itself.
      const auto statuses = section(r.out, "Exit status:");
      for (const char* code : {"  0  ", "  1  ", "  2  ", "  3  "})
        EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(),
                                [&](const std::string& l) { return l.rfind(code, 0) == 0; }))
            << code << "\n" << r.out;
      const auto example = section(r.out, "Example:");
      ASSERT_EQ(example.size(), 1u) << r.out;
      EXPECT_EQ(example[0].rfind("  tamrel-cli " + p.command + " ", 0), 0u) << example[0];
    }
  }
}

TEST(CommandHelp, EachOptionAPageNamesIsOneItsCommandReads) {
  for (const Page& p : pages()) {
    for (Option o : with(p.options, {{"--bogus", ""}})) {
      SCOPED_TRACE(p.command + " " + o.name);
      // No project follows: the command stops at that, after reading its options.
      test::TempDir dir;
      std::vector<std::string> args = {p.command, o.name};
      if (!o.value.empty()) args.push_back(o.value);
      const auto r = runCommand(TAMREL_CLI, args, dir.path().string());
      EXPECT_EQ(r.status, 2) << r.err;
      const bool unknown = r.err.find("неизвестный ключ " + o.name) != std::string::npos;
      EXPECT_EQ(unknown, o.name == "--bogus") << r.err;
      EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "an option without a project wrote nothing";
    }
  }
}

TEST(CommandHelp, VersionIsTheBuildsOwnInEitherLanguageWithTheLicence) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"},
                                               std::vector<std::string>{"--lang", "en", "--version"}}) {
    const auto r = runCommand(TAMREL_CLI, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("tamrel-cli ") + TAMREL_EXPECTED_VERSION + "\n" + std::string(kLicenceNotice));
    EXPECT_EQ(r.err, "");
  }
}

TEST(CommandHelp, TheOverviewStaysForNoCommandAndAnUnknownOneIsAnError) {
  const auto overview = runCommand(TAMREL_CLI, {"--help"});
  EXPECT_EQ(overview.status, 0);
  EXPECT_EQ(overview.err, "");
  for (const Page& p : pages())
    EXPECT_NE(overview.out.find("\n  tamrel-cli " + p.command + " "), std::string::npos) << p.command;
  EXPECT_NE(overview.out.find("tamrel-cli COMMAND --help"), std::string::npos);
  EXPECT_EQ(overview.out.find("Options:"), std::string::npos) << "the overview is no command's page";

  const auto english = runCommand(TAMREL_CLI, {"--lang", "en", "replace", "--help"});
  EXPECT_EQ(english.status, 0) << english.err;
  EXPECT_EQ(english.out, runCommand(TAMREL_CLI, {"replace", "--help"}).out);

  const auto unknown = runCommand(TAMREL_CLI, {"bogus", "--help"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("неизвестная команда \"bogus\""), std::string::npos) << unknown.err;
  EXPECT_EQ(unknown.out, "");
}

}  // namespace
}  // namespace tamrel
