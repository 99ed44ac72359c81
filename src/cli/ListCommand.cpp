// tamrel-cli list [--full] PROJECT...: the export listing of each project on stdout.
#include "CliPlatform.h"
#include "export/ExportListing.h"

namespace tamrel::cli {

int runList(const std::vector<std::string>& args) {
  bool full = false;
  std::vector<std::string> projects;
  for (const std::string& a : args) {
    if (a == "--full") full = true;
    else if (!a.empty() && a[0] == '-' && a != "-") {
      printError("tamrel-cli list: неизвестный ключ " + a);
      return 2;
    } else projects.push_back(a);
  }
  if (projects.empty()) {
    printError("tamrel-cli list: не указан проект");
    return 2;
  }
  int status = 0;
  for (const std::string& name : projects) {
    auto project = fromTerminal(name, "имя проекта");
    if (!project) {
      status = 1;
      continue;
    }
    CliPlatform cli;
    Workspace ws(cli.platform());
    if (!openProject(ws, cli.prompter, *project, name)) {
      status = 1;
      continue;
    }
    writeOut(exportListing(ws, full));
    if (cli.prompter.reported > 0) status = 1;
  }
  return status;
}

}  // namespace tamrel::cli
