// tamrel-cli sql PROJECT: the SQL table objects that the loading put into the grid, one line
// each, in file order.
#include "CliPlatform.h"
#include "text/Lines.h"

namespace tamrel::cli {

int runSql(const std::vector<std::string>& args) {
  std::vector<std::string> projects;
  for (const std::string& a : args) {
    if (!a.empty() && a[0] == '-' && a != "-") {
      printError("tamrel-cli sql: неизвестный ключ " + a);
      return 2;
    }
    projects.push_back(a);
  }
  if (projects.size() != 1) {
    printError(projects.empty() ? "tamrel-cli sql: не указан проект" : "tamrel-cli sql: укажите один проект");
    return 2;
  }
  auto project = fromTerminal(projects.front(), "имя проекта");
  if (!project) return 1;
  CliPlatform cli;
  Workspace ws(cli.platform());
  if (!openProject(ws, cli.prompter, *project, projects.front())) return 1;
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
  writeOut(out);
  return cli.prompter.reported > 0 ? 1 : 0;
}

}  // namespace tamrel::cli
