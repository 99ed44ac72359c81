// SPDX-License-Identifier: GPL-3.0-or-later
// tamrel-cli list: the same bytes as the window's export, several projects, failures.
#include <gtest/gtest.h>

#include "RunCommand.h"
#include "Scripted.h"
#include "commands/ExportListing.h"
#include "text/CodePage.h"
#include "text/PathText.h"

namespace tamrel {
namespace {

using test::cp;
using test::Harness;
using test::runCommand;
using test::TempDir;

// The three entries cover a file that exists (data/roads.shp), one written with a backslash that
// has no file (data\lost.dbf), and an absolute Cyrillic path, which cp turns into the bytes a
// project holds.
std::string makeProject(const TempDir& dir, const std::string& name) {
  dir.write("data/roads.shp", "x");
  return dir.write(name, "\tPath:\t\"data/roads.shp\"\r\n\tPath:\t\"data\\lost.dbf\"\r\n" +
                             cp("\tPath:\t\"c:/ГИС/реки.shp\"\r\n"));
}

// Both the batch listing and the window's export listing are compared with golden files
// (the temporary directory written as @DIR@), so that a fault in reading or listing shared by
// the two cannot pass.
TEST(CliList, PrintsExactlyWhatTheExportWrites) {
  TempDir dir;
  const std::string project = makeProject(dir, cp("проект.apr"));
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "full" : "short");
    const std::string golden = test::testData(full ? "export/cli-full.txt" : "export/cli-short.txt");
    Harness h;
    ASSERT_TRUE(h.ws.openSequence(project, true));
    std::vector<std::string> args = {"list", "--raw"};
    if (full) args.push_back("--full");
    // The project's name is held in Windows-1251 and the command line takes UTF-8, so it is
    // converted here, while openSequence above gets the bytes as they are.
    args.push_back(cp1251::toUtf8(project));
    const auto r = runCommand(TAMREL_CLI, args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The temporary directory is part of the listing, so its name gives way to @DIR@/ before the
    // bytes are compared.
    EXPECT_TRUE(StrTran(dir.dir(), r.out, "@DIR@/", kWindows1251) == golden) << r.out;
    EXPECT_TRUE(StrTran(dir.dir(), exportListing(h.ws, full), "@DIR@/", kWindows1251) == golden);
    EXPECT_EQ(r.err, "");
  }
}

TEST(CliList, ReportsAProjectThatCannotBeOpenedAndListsTheOthers) {
  TempDir dir;
  const std::string a = makeProject(dir, "a.apr");
  const std::string b = makeProject(dir, "b.apr");
  // The missing project stands between the two good ones: the listing of b shows that the run went
  // on after the failure, though the status is still 3.
  const auto r = runCommand(TAMREL_CLI, {"list", "--raw", a, dir.dir() + "missing.apr", b});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("Файл"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("missing.apr"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("не найден"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("<APR>\t" + a + "\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("<APR>\t" + b + "\r\n"), std::string::npos);
}

TEST(CliList, RelativeNamesResolveAgainstTheCurrentDirectory) {
  TempDir dir;
  makeProject(dir, "p.apr");
  const auto r = runCommand(TAMREL_CLI, {"list", "--raw", "--full", "p.apr"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\tdata/roads.shp\tshp\tYes\r\n"), std::string::npos) << r.out;
  // The project has data\lost.dbf; the listing gives it with a forward slash.
  EXPECT_NE(r.out.find("\tdata/lost.dbf\tdbf\tNo\r\n"), std::string::npos) << r.out;
}

TEST(CliList, UsageErrors) {
  EXPECT_EQ(runCommand(TAMREL_CLI, {}).status, 2);
  EXPECT_EQ(runCommand(TAMREL_CLI, {"list"}).status, 2);
  // A project that cannot be opened gives 3, so 2 here means that the option was refused before
  // x.apr mattered.
  EXPECT_EQ(runCommand(TAMREL_CLI, {"list", "--bogus", "x.apr"}).status, 2);
  EXPECT_EQ(runCommand(TAMREL_CLI, {"frobnicate"}).status, 2);
}

}  // namespace
}  // namespace tamrel
