// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapCommand.h"

#include <mutex>
#include <vector>

#include "Runner.h"
#include "commands/MappingCommand.h"
#include "text/CodePage.h"
#include "text/Failure.h"

namespace tamrel::cli {

// Applies one mapping file to a whole set of projects. The file is read and parsed completely
// before forEach is called, so a bad mapping ends as a usage error with no project edited. The
// callback applies the rules to one workspace and returns whether there is a change to save,
// adding its hits to totals shared by the run. Those totals are reported per rule once forEach has
// returned.
int runReplaceMap(const std::string& mapFile, bool prefix, const ReplaceBoxes& boxes,
                  const std::function<int(const std::function<bool(Workspace&, CliPlatform&)>&)>& forEach) {
  auto name = fromTerminal(mapFile, MessageId::CliWhatMapFile);
  if (!name) return kExitUsage;
  std::string text;
  try {
    NativeFileSystem fs;
    fs.setCodePage(projectCodePage());
    text = fs.readFile(*name);
  } catch (const Failure& f) {
    printError("tamrel-cli replace: " + said(Message(MessageId::CliMapUnread).utf8(mapFile).utf8(said(f))));
    return kExitUsage;
  }
  const ParsedMapping mapping = parseMapping(text, projectCodePage());
  // Says every bad line before refusing, so the user can correct them in one go.
  for (const MappingError& e : mapping.errors)
    printError("tamrel-cli replace: " + said(Message(MessageId::CliMapBadLine).utf8(mapFile).number(e.line).utf8(e.message)));
  if (!mapping.errors.empty()) return kExitUsage;
  if (mapping.rules.empty()) {
    printError("tamrel-cli replace: " + said(Message(MessageId::CliMapEmpty).utf8(mapFile)));
    return kExitUsage;
  }
  std::mutex mutex;
  std::vector<int> hits(mapping.rules.size(), 0);
  const int status = forEach([&](Workspace& ws, CliPlatform& cli) {
    const MappingScope scope{prefix ? RuleMatch::AtStart : RuleMatch::Anywhere, boxes.extensions,
                             CopyOptions{boxes.copy, boxes.overwrite}};
    const std::vector<int> here = applyMapping(ws, mapping.rules, scope);
    {
      // The totals are shared between callbacks, hence the lock; applyMapping runs outside it.
      // Hits of {2, 0} and {1, 0} add up to {3, 0}, and the second rule is reported as unused.
      std::lock_guard lock(mutex);
      for (std::size_t i = 0; i < hits.size(); ++i) hits[i] += here[i];
    }
    if (!nothingLeftBehind(ws)) return false;
    if (ws.lastReport.changedEntries > 0) return true;
    cli.untouched = true;
    // In a run over several projects the rules for the others simply leave this one alone.
    if (!severalProjects())
      printError("tamrel-cli replace: " +
                 said(Message(MessageId::CliMapNoRuleMatched).utf8(projectCodePage().toUtf8(ws.project.ProjFileFullName))));
    return false;
  });
  bool unused = false;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const MappingRule& r = mapping.rules[i];
    const std::string rule = said(Message(MessageId::CliMapRule)
                                      .number(r.line)
                                      .utf8(projectCodePage().toUtf8(r.oldPath))
                                      .utf8(projectCodePage().toUtf8(r.newPath)));
    if (hits[i] > 0) printError("tamrel-cli replace: " + said(Message(MessageId::CliMapRuleHits).utf8(rule).number(hits[i])));
    else {
      printError("tamrel-cli replace: " + said(Message(MessageId::CliMapRuleUnused).utf8(rule)));
      unused = true;
    }
  }
  // An unused rule only turns a clean finish into a warning; a worse status from forEach is kept.
  return unused && status == kExitDone ? kExitWarned : status;
}

}  // namespace tamrel::cli
