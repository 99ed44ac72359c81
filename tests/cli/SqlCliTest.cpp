// SPDX-License-Identifier: GPL-3.0-or-later
// tamrel-cli sql: the loaded rows on stdout in the project's bytes, failures on stderr.
#include <gtest/gtest.h>

#include "RunCommand.h"
#include "Scripted.h"
#include "text/CodePage.h"

namespace tamrel {
namespace {

using test::cp;
using test::runCommand;
using test::TempDir;

// Each test writes a small project into a temporary folder, runs the real binary on it and
// compares exit status, stdout and stderr. The blocks built here are joined into projects; the
// number goes only into a block's header, so it can differ from the row number expected.
std::string sqlObject(int number, const std::string& query, const std::string& connect) {
  return "(SQLTbl." + std::to_string(number) + "\r\n\tName:\t\"T\"\r\n\tQuery:\t\"" + query + "\"\r\n\tConnect:\t\"" +
         connect + "\"\r\n)\r\n";
}

// Headers 4 and 9 come out as rows 1 and 2: the first column counts objects. The second query has
// no WHERE, so its empty condition leaves two tabs in a row.
TEST(CliSql, PrintsOneLinePerObjectInFileOrder) {
  TempDir dir;
  const std::string project =
      dir.write(cp("запросы.apr"), "/3.1\r\n" + sqlObject(4, cp("SELECT имя FROM дороги WHERE тип = 1"), "dsn=gis") +
                                       sqlObject(9, "select * from t", cp("dsn=ГИС")));
  // The file name was written in the code page, so it is converted to UTF-8 for the command line.
  const auto r = runCommand(TAMREL_CLI, {"sql", "--raw", cp1251::toUtf8(project)});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, cp("1\tимя\tдороги\tтип = 1\tdsn=gis\r\n2\t*\tt\t\tdsn=ГИС\r\n"));
}

TEST(CliSql, PrintsNothingForAProjectWithoutObjects) {
  TempDir dir;
  dir.write("p.apr", "(FN.1\r\n\tPath:\t\"a.shp\"\r\n)\r\n");
  const auto r = runCommand(TAMREL_CLI, {"sql", "--raw", "p.apr"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

// The second query has no FROM and loading stops there, so the third object, though well formed,
// must give no row.
TEST(CliSql, ALoadingFailureGoesToStderrWithTheRowsBeforeOnStdout) {
  TempDir dir;
  const std::string project = dir.write(
      "p.apr", sqlObject(1, "SELECT a FROM t", "c") + sqlObject(2, "SELECT b", "c") + sqlObject(3, "SELECT c FROM v", "c"));
  const auto r = runCommand(TAMREL_CLI, {"sql", "--raw", project});
  EXPECT_EQ(r.status, 1) << "listed, with a warning";
  EXPECT_EQ(r.out, "1\ta\tt\t\tc\r\n");
  EXPECT_NE(r.err.find("Tamrel: 5 "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("FROM"), std::string::npos) << r.err;
}

TEST(CliSql, RefusesWrongArgumentsAndMissingProjects) {
  TempDir dir;
  const std::string project = dir.write("p.apr", sqlObject(1, "SELECT a FROM t", "c"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* inErr;
    int status;
  };
  // Wrong arguments end with 2, a missing project with 3, and stdout stays empty in each case.
  const std::vector<Case> cases = {
      {"no project", {"sql"}, "не указан проект", 2},
      {"two projects", {"sql", project, project}, "один проект", 2},
      {"unknown flag", {"sql", "--full", project}, "--full", 2},
      {"missing project", {"sql", dir.dir() + "missing.apr"}, "не найден", 3},
  };
  for (const auto& c : cases) {
    const auto r = runCommand(TAMREL_CLI, c.args);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_NE(r.err.find(c.inErr), std::string::npos) << c.name << ": " << r.err;
  }
}

}  // namespace
}  // namespace tamrel
