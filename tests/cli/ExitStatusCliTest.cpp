// SPDX-License-Identifier: GPL-3.0-or-later
// The exit statuses of tamrel-cli, one row per way of reaching each: 0 done and nothing
// said, 1 done with a warning, 2 wrong arguments and nothing done, 3 some project refused or
// failed and not written, the others done all the same.
#include <gtest/gtest.h>

#include <filesystem>

#include "RunCommand.h"
#include "Scripted.h"

namespace tamrel {
namespace {

using test::runCommand;
using test::TempDir;

// Reads a fixture from the writer/cli test data. The loop below uses the same text both as the
// starting p.apr and as the measure of whether p.apr changed, so the two uses must stay on the
// same fixture.
std::string golden(const std::string& name) { return test::testData("writer/cli/" + name); }

TEST(ExitStatus, EachStatusMeansWhatTheHelpSays) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // run in a directory holding p.apr, q.apr, bin.apr and sub/
    int status;
    bool pWritten;  // p.apr was rewritten (with p.old beside it)
  };
  // pWritten speaks of the top p.apr alone. The row that rewrites only sub/ has it false although
  // the command succeeds, because sub/p.apr is not compared.
  const std::vector<Case> cases = {
      {"list", {"list", "p.apr"}, 0, false},
      {"a replacement", {"replace", "c:/data/", "d:/gis", "p.apr"}, 0, true},
      {"sql-replace", {"sql-replace", "towns", "cities", "p.apr"}, 0, true},
      {"a project named twice: a warning", {"replace", "c:/data/", "d:/gis", "p.apr", "./p.apr"}, 1, true},
      {"a listing with a warning", {"list", "bin.apr"}, 1, false},
      {"an unknown option", {"replace", "--bogus", "c:/data/", "d:/gis", "p.apr"}, 2, false},
      {"no command", {}, 2, false},
      {"a quote in NEW", {"replace", "c:/data/", "d:/\"/", "p.apr"}, 2, false},
      {"-o given twice", {"rewrite", "-o", "a.apr", "-o", "b.apr", "p.apr"}, 2, false},
      {"-j 0", {"rewrite", "-j", "0", "p.apr"}, 2, false},
      {"-j -1", {"rewrite", "-j", "-1", "p.apr"}, 2, false},
      {"-j x", {"rewrite", "-j", "x", "p.apr"}, 2, false},
      {"-j0 joined", {"rewrite", "-j0", "p.apr"}, 2, false},
      {"-j 2x", {"rewrite", "-j", "2x", "p.apr"}, 2, false},
      {"-j without a number", {"rewrite", "p.apr", "-j"}, 2, false},
      {"-j 2 joined", {"rewrite", "-j2", "p.apr"}, 0, true},
      {"a missing project, the other written", {"replace", "c:/data/", "d:/gis", "missing.apr", "p.apr"}, 3, true},
      {"nothing to replace in one of two: left as it is, its reading's warning said",
       {"replace", "c:/data/", "d:/gis", "p.apr", "bin.apr"}, 1, true},
      {"nothing replaced in any project", {"replace", "c:/nowhere/", "d:/gis", "p.apr", "sub/"}, 3, false},
      {"a directory: the projects below it", {"rewrite", "sub/"}, 0, false},
      {"a file that is no project", {"rewrite", "bin.apr"}, 3, false},
      {"an existing -o target without --yes", {"rewrite", "-o", "q.apr", "p.apr"}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each row, so that a p.old or a changed p.apr left by one row cannot
    // satisfy or spoil the next.
    TempDir dir;
    dir.write("p.apr", golden("project.apr"));
    dir.write("q.apr", "keep\r\n");
    // The length is given because a string built from the bare literal would stop at the first
    // zero byte. The 23 bytes are 19 of the Path: line with its CR LF, the three control bytes,
    // and the literal's own closing zero; a larger number would read past the array.
    dir.write("bin.apr", std::string("\tPath:\t\"c:/x.shp\"\r\n\0\x01\x02", 23));
    dir.write("sub/p.apr", golden("project.apr"));
    const auto r = runCommand(TAMREL_CLI, c.args, dir.path().string());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(test::saidBesidesSummary(r.err).empty(), c.status == 0)
        << "something is said exactly when the status is not 0: " << r.err;
    EXPECT_EQ(dir.exists("p.old"), c.pWritten);
    // A row with pWritten true needs its command to alter the fixture's bytes, not just save them
    // again. The plain rewrite with -j2 therefore relies on the fixture holding something that
    // rewriting changes.
    EXPECT_EQ(dir.read("p.apr") != golden("project.apr"), c.pWritten);
    // q.apr is the -o target of the last row, where it must survive because --yes was not given.
    EXPECT_EQ(dir.read("q.apr"), "keep\r\n");
  }
}

TEST(ExitStatus, TheHelpListsThem) {
  const auto r = runCommand(TAMREL_CLI, {"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* line : {"  0  done, nothing reported", "  1  done, with a warning on stderr: written, or nothing needed writing",
                           "  2  wrong arguments, nothing done", "  3  at least one project was refused or failed"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  for (const char* usage : {"rewrite [--yes] [-o OUT]", "sql-replace [--yes] [-o OUT]"})
    EXPECT_NE(r.out.find(usage), std::string::npos) << usage;
}

}  // namespace
}  // namespace tamrel
