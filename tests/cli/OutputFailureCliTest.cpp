// SPDX-License-Identifier: GPL-3.0-or-later
// Output that does not arrive is a failure, not a success: stdout on a full device or
// closed, and memory running out, each end the command with a message and exit status 3,
// never silently and never with an abort.
#include <gtest/gtest.h>

#include <filesystem>

#include "RunCommand.h"
#include "Scripted.h"

namespace tamrel {
namespace {

using test::RunOptions;
using test::runCommand;
using test::StdoutTo;
using test::TempDir;

std::string golden(const std::string& name) { return test::testData("writer/cli/" + name); }

TEST(OutputFailure, StdoutThatTakesNothingIsReported) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "P" the project (it has SQL objects)
    StdoutTo to;
  };
  const std::vector<Case> cases = {
      {"list onto a full device", {"list", "P"}, StdoutTo::Opened},
      {"list --full onto a full device", {"list", "--full", "P"}, StdoutTo::Opened},
      {"sql onto a full device", {"sql", "P"}, StdoutTo::Opened},
      {"list onto a closed stdout", {"list", "P"}, StdoutTo::Closed},
      {"sql onto a closed stdout", {"sql", "P"}, StdoutTo::Closed},
      {"several listings: said once", {"list", "P", "P", "P"}, StdoutTo::Opened},
      {"--help onto a full device", {"--help"}, StdoutTo::Opened},
      {"--help onto a closed stdout", {"--help"}, StdoutTo::Closed},
  };
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string project = dir.write("p.apr", golden("project.apr"));
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(a == "P" ? project : a);
    RunOptions options;
    options.stdoutTo = c.to;
    options.stdoutPath = "/dev/full";
    const auto r = runCommand(TAMREL_CLI, args, options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 3) << r.err;
    const std::string said = "не удается записать в стандартный вывод: ";
    const auto at = r.err.find(said);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(said, at + 1), std::string::npos) << "said once: " << r.err;
    EXPECT_NE(r.err.find(c.to == StdoutTo::Closed ? "стандартный вывод закрыт" : "на диске нет места"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(dir.read("p.apr"), golden("project.apr"));
  }
}

// A command that prints nothing does not mind a closed stdout, and no file it opens takes
// the place of stdout (or of stderr) and receives the command's output.
TEST(OutputFailure, ACommandThatPrintsNothingWorksWithStdoutClosed) {
  TempDir dir;
  const std::string project = dir.write("p.apr", golden("project.apr"));
  RunOptions options;
  options.stdoutTo = StdoutTo::Closed;
  const auto r = runCommand(TAMREL_CLI, {"replace", "c:/data/", "d:/gis", project}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(dir.read("p.apr") == golden("replace-whole.apr"));
  EXPECT_EQ(dir.read("p.old"), golden("project.apr"));
  const auto twice = runCommand(TAMREL_CLI, {"rewrite", project, project}, options);
  EXPECT_EQ(twice.status, 1) << twice.err;
  EXPECT_NE(twice.err.find("обработан один раз"), std::string::npos) << twice.err;
  EXPECT_TRUE(dir.read("p.apr") == golden("replace-whole.apr")) << "no message went into the project";
}

// Every command runs under an address-space limit that lets the program start but cannot
// hold the project: each says that memory ran out, gives the others their turn, writes
// nothing it should not, and exits normally with status 3.
TEST(OutputFailure, MemoryRunningOutIsReportedInEveryCommand) {
  constexpr unsigned long long kLimit = 96ull << 20;
  TempDir dir;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "(FN." + std::to_string(i) + ")\r\n\tPath:\t\"c:\\data\\f" + std::to_string(i) + ".shp\"\r\n";
  text += "(SQLtbl.1\r\n\tQuery:\t\"SELECT a FROM towns\"\r\n\tConnect:\t\"dsn=gis\"\r\n)\r\n\tSource:\t\"";
  text.append(static_cast<std::size_t>(kLimit) + (32u << 20), 'x');
  text += "\"\r\n";
  const std::string big = dir.write("big.apr", text);
  const std::string small = dir.write("small.apr", golden("project.apr"));
  text.clear();
  text.shrink_to_fit();

  RunOptions options;
  options.addressSpace = kLimit;
  const auto help = runCommand(TAMREL_CLI, {"--help"}, options);
  ASSERT_EQ(help.status, 0) << "the limit leaves room to run at all: " << help.err;

  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"list", {"list", big, small}},
      {"sql", {"sql", big}},
      {"rewrite", {"rewrite", big, small}},
      {"replace", {"replace", "c:/data/", "d:/gis", big}},
      {"sql-replace", {"sql-replace", "towns", "cities", big}},
  };
  const auto bigSize = std::filesystem::file_size(dir.path() / "big.apr");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = runCommand(TAMREL_CLI, c.args, options);
    EXPECT_EQ(r.signal, 0) << "no abort: " << r.err;
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("big.apr: недостаточно памяти"), std::string::npos) << r.err;
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "big.apr"), bigSize) << "the project is not written";
  }
  // The small project after the big one still had its turn.
  const auto list = runCommand(TAMREL_CLI, {"list", "--raw", big, small}, options);
  EXPECT_NE(list.out.find("<APR>\t" + small + "\r\n"), std::string::npos) << list.out;
  EXPECT_EQ(dir.read("small.old"), golden("project.apr")) << "rewrite went on to the small project";
}

}  // namespace
}  // namespace tamrel
