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
      return kExitUsage;
    } else projects.push_back(a);
  }
  if (projects.empty()) {
    printError("tamrel-cli list: не указан проект");
    return kExitUsage;
  }
  ExitStatus status;
  for (const std::string& name : projects) {
    bool outputLost = false;
    status.add(withOpenProject(name, "Список не выведен.", false, [&](Workspace& ws, CliPlatform& cli) {
      if (!writeOut(exportListing(ws, full))) {
        outputLost = true;
        return Outcome::Failed;
      }
      return cli.prompter.reported > 0 ? Outcome::Warned : Outcome::Done;
    }));
    // Where stdout takes nothing, the next listings would be lost the same way.
    if (outputLost) break;
  }
  return status.code();
}

}  // namespace tamrel::cli
