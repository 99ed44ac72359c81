// SPDX-License-Identifier: GPL-3.0-or-later
// tamrel-cli sql [--raw] PROJECT: the SQL table objects that the loading put into the grid,
// one line each, in file order; in the terminal's encoding, or with --raw in the project's
// code page with CR LF.
#include "CliPlatform.h"
#include "ProjectArgs.h"
#include "TerminalText.h"
#include "text/Lines.h"

namespace tamrel::cli {

int runSql(const std::vector<std::string>& args) {
  std::vector<std::string> names;
  bool raw = false;
  for (const std::string& a : args) {
    if (a == "--raw") {
      raw = true;
      continue;
    }
    if (!a.empty() && a[0] == '-' && a != "-") {
      printError("tamrel-cli sql: " + said(Message(MessageId::CliUnknownOption).utf8(a)));
      return kExitUsage;
    }
    names.push_back(a);
  }
  // A directory is the project below it, when it holds exactly one.
  const ProjectArgs named = names.empty() ? ProjectArgs{} : expandProjects("sql", names);
  if (named.unconvertible > 0) return kExitFailed;
  if (names.size() == 1 && named.projects.empty()) return kExitFailed;
  const auto& projects = named.projects;
  if (projects.size() != 1) {
    printError("tamrel-cli sql: " + said(projects.empty() ? MessageId::CliNoProject : MessageId::CliOneProjectOnly));
    return kExitUsage;
  }
  const std::string& name = projects.front().shown;
  ExitStatus status;
  status.add(withOpenProject(name, said(MessageId::CliQueriesNotShown), false, SqlGrid::Loaded, [&](Workspace& ws, CliPlatform& cli) {
    // Right after the loading the rows stand in file order; the loaded count tells the rows
    // the loading filled from the one empty row a project without objects keeps.
    std::string out;
    for (int row = 1; row <= ws.grid.loadedObjects(); ++row) {
      std::string line = ws.grid.textMatrix(row, 1);
      for (int c = 2; c <= 5; ++c) {
        line += '\t';
        line += ws.grid.textMatrix(row, c);
      }
      appendLine(out, line);
    }
    if (!writeOut(raw ? out : forTerminal(ws.codePage(), out))) return Outcome::Failed;
    return cli.prompter.reported > 0 ? Outcome::Warned : Outcome::Done;
  }));
  return status.code();
}

}  // namespace tamrel::cli
