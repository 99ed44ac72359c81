#include "MapCommand.h"

#include <mutex>
#include <vector>

#include "Runner.h"
#include "replace/ApplyMapping.h"
#include "text/CodePage.h"
#include "text/Failure.h"

namespace tamrel::cli {

int runReplaceMap(const std::string& mapFile, bool prefix, const ReplaceBoxes& boxes,
                  const std::function<int(const std::function<bool(Workspace&, CliPlatform&)>&)>& forEach) {
  auto name = fromTerminal(mapFile, "файл правил");
  if (!name) return kExitUsage;
  std::string text;
  try {
    NativeFileSystem fs;
    fs.setCodePage(projectCodePage());
    text = fs.readFile(*name);
  } catch (const Failure& f) {
    printError("tamrel-cli replace: файл правил " + mapFile + " не прочитан: " + projectCodePage().toUtf8(f.description));
    return kExitUsage;
  }
  const ParsedMapping mapping = parseMapping(text, projectCodePage());
  for (const MappingError& e : mapping.errors)
    printError("tamrel-cli replace: " + mapFile + ", строка " + std::to_string(e.line) + ": " + e.message);
  if (!mapping.errors.empty()) return kExitUsage;
  if (mapping.rules.empty()) {
    printError("tamrel-cli replace: в файле " + mapFile + " нет правил");
    return kExitUsage;
  }
  std::mutex mutex;
  std::vector<int> hits(mapping.rules.size(), 0);
  const int status = forEach([&](Workspace& ws, CliPlatform& cli) {
    ws.controls.ChkAllNames = boxes.sameNames;
    ws.controls.ChkCopyFile = boxes.copy;
    ws.clickCopyFile();
    ws.controls.ChkOverwrite = boxes.overwrite;
    const std::vector<int> here = applyMapping(ws, mapping.rules, MappingScope{prefix ? RuleMatch::AtStart : RuleMatch::Anywhere, boxes.extensions});
    {
      std::lock_guard lock(mutex);
      for (std::size_t i = 0; i < hits.size(); ++i) hits[i] += here[i];
    }
    if (!nothingLeftBehind(ws)) return false;
    if (ws.lastReport.changedEntries > 0) return true;
    cli.untouched = true;
    // In a run over several projects the rules for the others simply leave this one alone.
    if (!severalProjects())
      printError("tamrel-cli replace: " + projectCodePage().toUtf8(ws.project.ProjFileFullName) +
                 ": ни одно правило не подошло. Проект не записан.");
    return false;
  });
  bool unused = false;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const MappingRule& r = mapping.rules[i];
    const std::string rule = "правило строки " + std::to_string(r.line) + " (" + projectCodePage().toUtf8(r.oldPath) + " -> " +
                             projectCodePage().toUtf8(r.newPath) + ")";
    if (hits[i] > 0) printError("tamrel-cli replace: итог: " + rule + ": путей " + std::to_string(hits[i]));
    else {
      printError("tamrel-cli replace: " + rule + " не подошло ни к одному пути");
      unused = true;
    }
  }
  return unused && status == kExitDone ? kExitWarned : status;
}

}  // namespace tamrel::cli
