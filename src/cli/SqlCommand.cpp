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
      return kExitUsage;
    }
    projects.push_back(a);
  }
  if (projects.size() != 1) {
    printError(projects.empty() ? "tamrel-cli sql: не указан проект" : "tamrel-cli sql: укажите один проект");
    return kExitUsage;
  }
  const std::string& name = projects.front();
  ExitStatus status;
  status.add(withOpenProject(name, "Запросы не выведены.", false, [&](Workspace& ws, CliPlatform& cli) {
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
    if (!writeOut(out)) return Outcome::Failed;
    return cli.prompter.reported > 0 ? Outcome::Warned : Outcome::Done;
  }));
  return status.code();
}

}  // namespace tamrel::cli
