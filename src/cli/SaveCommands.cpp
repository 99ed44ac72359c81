// SPDX-License-Identifier: GPL-3.0-or-later
// The batch commands that change projects: rewrite, replace and sql-replace. Each opens a
// project as the window opens a command-line name, does what the window's command does,
// and saves it: over itself with its ".old" backup, or with -o to another file.
#include <algorithm>
#include <functional>
#include <map>

#include "CliPlatform.h"
#include "DryRunReport.h"
#include "MapCommand.h"
#include "Runner.h"
#include "commands/MappingCommand.h"
#include "project/PathKind.h"
#include "project/PathLookup.h"
#include "replace/Shares.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel::cli {

namespace {

struct Common {
  std::optional<std::string> output;  // -o, in the projects' code page
  SqlGrid sql = SqlGrid::Skipped;     // Loaded for a command that edits the SQL
  std::vector<std::string> positional;
};

// Splits off -o OUT and collects the positional arguments; other options go to `option`,
// which returns false for one it does not know.
bool parseArgs(const std::string& command, const std::vector<std::string>& args, Common& common,
               const std::function<bool(const std::string&)>& option) {
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The options every batch command shares (-j, --drive, --dry-run) are read in one place;
    // an option of the project's reading, such as its code page, belongs there too.
    const OptionRead shared = optionsEnd ? OptionRead::Unknown : readBatchOption(command, args, i, true);
    if (shared == OptionRead::Bad) return false;
    if (shared == OptionRead::Taken) continue;
    if (!optionsEnd && a == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && (a == "-o" || a == "--output")) {
      if (i + 1 >= args.size()) {
        printError("tamrel-cli " + command + ": " + said(MessageId::CliNoFileAfterO));
        return false;
      }
      if (common.output) {
        printError("tamrel-cli " + command + ": " + said(MessageId::CliOutputTwice));
        return false;
      }
      auto out = fromTerminal(args[++i], MessageId::CliWhatFileName);
      if (!out || !pathAccepted(*out, command, MessageId::CliWhatFileNameAfterO)) return false;
      common.output = *out;
    } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
      if (!option(a)) {
        printError("tamrel-cli " + command + ": " + said(Message(MessageId::CliUnknownOption).utf8(a)));
        return false;
      }
    } else {
      common.positional.push_back(a);
    }
  }
  return true;
}

// One project: open, edit, save. Done when nothing was said; Warned when something was said
// and the project was written all the same, or needed no writing (its text was already the
// file's); Failed when it was refused or not written.
Outcome saveOne(const std::string& name, const Common& common, bool yesToAll,
                const std::function<bool(Workspace&, CliPlatform&)>& edit) {
  return withOpenProject(name, said(MessageId::CliNotWritten), yesToAll, common.sql, [&](Workspace& ws, CliPlatform& cli) {
    const bool edited = edit(ws, cli);
    noteReport(ws.lastReport);
    if (!edited) {
      // Files copied before the refusal are still the run's, for undo --remove-copies.
      if (!cli.dryRun) journalSave(ws, cli.fileSystem, ws.project.ProjFileFullName, nullptr, false);
      reportSave(ws, cli, name, changesForReport(ws), ws.project.ProjFileFullName, false);
      if (cli.dryRun) printDryRun(ws, *cli.dryRun, std::nullopt);
      if (!cli.untouched) return Outcome::Failed;
      // Nothing to change here: the run's end decides whether that was a mistyped OLD.
      noteUntouched();
      noteSave(SaveOutcome::Unchanged);
      return cli.prompter.reported == 0 ? Outcome::Done : Outcome::Warned;
    }
    // What the save replaces, for the run's journal: the project's bytes, or those of the
    // file that -o names when it is another one.
    std::shared_ptr<const std::string> before = ws.project.readBytes;
    const std::optional<ProjectChanges> changes = changesForReport(ws);
    bool backupMade = true, beforeKnown = true;
    if (common.output && (RunJournal::current().enabled() || RunReportFile::current().wanted())) {
      // Looked at as the save looks at it: a look that fails stops the save here already.
      if (!cli.fileSystem.entryExists(*common.output)) {
        before = nullptr;
        backupMade = false;
      } else if (!cli.fileSystem.fileExists(*common.output)) {
        // Not an ordinary file (the save refuses it and says why) or a hidden one: nothing
        // the journal could put back.
        beforeKnown = false;
      } else if (!cli.fileSystem.sameFile(*common.output, ws.project.ProjFileFullName)) {
        before = std::make_shared<const std::string>(cli.fileSystem.readFile(*common.output));
      }
    }
    if (!cli.dryRun && RunJournal::current().enabled()) {
      const std::string target = common.output ? *common.output : cli.fileSystem.existingName(ws.project.ProjFileFullName);
      RunJournal::current().preserveBackup(cli.fileSystem, backupPathOf(target, ".apr", ws.codePage()));
    }
    if (common.output) {
      cli.dialog.saveTarget = *common.output;
      ws.saveAs();
    } else {
      ws.save();
    }
    noteSave(ws.lastSave);
    const std::string target = common.output ? *common.output : cli.fileSystem.existingName(ws.project.ProjFileFullName);
    if (!cli.dryRun && beforeKnown) journalSave(ws, cli.fileSystem, target, before, backupMade);
    reportSave(ws, cli, name, changes, target, backupMade);
    if (cli.dryRun) printDryRun(ws, *cli.dryRun, common.output ? common.output : ws.project.ProjFileFullName);
    if (ws.lastSave == SaveOutcome::NotSaved) return Outcome::Failed;
    return cli.prompter.reported == 0 ? Outcome::Done : Outcome::Warned;
  });
}

// Opens each project, runs `edit` on it and saves it unless the edit was refused; the exit
// status of the command. A project named more than once, in whatever spelling, is done
// once: a second save would put the first one's result into the ".old" backup and lose the
// original.
int forEachProject(const std::string& command, const Common& common, std::size_t firstProject, bool yesToAll,
                   const std::function<bool(Workspace&, CliPlatform&)>& edit) {
  if (common.positional.size() <= firstProject) {
    printError("tamrel-cli " + command + ": " + said(MessageId::CliNoProject));
    return kExitUsage;
  }
  const std::size_t projects = common.positional.size() - firstProject;
  if (common.output && projects > 1) {
    printError("tamrel-cli " + command + ": " +
               said(Message(MessageId::CliOutputOneProjectGiven).number(static_cast<std::int64_t>(projects))));
    return kExitUsage;
  }
  ExitStatus status;
  const std::vector<std::string> names(common.positional.begin() + static_cast<std::ptrdiff_t>(firstProject),
                                       common.positional.end());
  const ProjectArgs named = expandProjects(command, names);
  named.addTo(status);
  if (common.output && named.projects.size() > 1) {
    printError("tamrel-cli " + command + ": " +
               said(Message(MessageId::CliOutputOneProjectFound).number(static_cast<std::int64_t>(named.projects.size()))));
    return kExitUsage;
  }
  // Which names are the same file is decided before anything is saved: a save may give the
  // file a new identity on disk.
  NativeFileSystem fs;
  fs.setCodePage(projectCodePage());
  // A file's identity, where the system gives one, finds its earlier name in one look; only
  // names without one are compared with every earlier name (an archive of a thousand
  // projects would otherwise cost a million comparisons before the first is opened).
  std::vector<ProjectArg> toDo;
  std::map<FileIdentity, std::size_t> doneByIdentity;
    for (std::size_t i = 0; i < named.projects.size(); ++i) {
    const ProjectArg& p = named.projects[i];
    std::optional<std::size_t> same;
    const std::optional<FileIdentity> id = fs.identity(p.project);
    if (id) {
      if (auto it = doneByIdentity.find(*id); it != doneByIdentity.end()) same = it->second;
    } else {
      for (std::size_t k = 0; k < toDo.size() && !same; ++k)
        if (fs.sameFile(toDo[k].project, p.project)) same = k;
    }
    if (!same) {
      if (id) doneByIdentity.emplace(*id, toDo.size());
      toDo.push_back(p);
      continue;
    }
    printError("tamrel-cli " + command + ": " + said(Message(MessageId::CliSameProject).utf8(p.shown).utf8(toDo[*same].shown)));
    status.add(Outcome::Warned);
  }
  setSeveralProjects(toDo.size() > 1);
  const auto results =
      runProjects(toDo.size(), [&](std::size_t i) { return saveOne(toDo[i].shown, common, yesToAll, edit); });
  std::vector<std::string> shown;
  std::size_t untouched = 0;
  for (std::size_t i = 0; i < toDo.size(); ++i) {
    status.add(results[i].outcome);
    shown.push_back(toDo[i].shown);
    if (results[i].figures.untouched) ++untouched;
  }
  printSummary(command, shown, results);
  // Nothing replaced anywhere in the run: OLD (or FIND, or every rule) was mistyped.
  if (!toDo.empty() && untouched == toDo.size()) {
    if (toDo.size() > 1)
      printError("tamrel-cli " + command + ": " +
                 said(Message(MessageId::CliNothingReplacedAnywhere).number(static_cast<std::int64_t>(untouched))));
    status.add(Outcome::Failed);
  }
  return status.code();
}

// A replacement that changed nothing is not saved: the save would only replace the ".old"
// backup, perhaps the one copy of the original, with the same text. The usual cause is a
// mistyped OLD or FIND.
bool somethingReplaced(const std::string& command, const std::string& project, int changed, CliPlatform& cli,
                       const std::string& why = {}) {
  if (changed > 0) return true;
  cli.untouched = true;
  // In a run over several projects one that OLD does not touch is simply left as it is.
  if (!severalProjects() || !why.empty())
    printError("tamrel-cli " + command + ": " +
               said(why.empty() ? Message(MessageId::CliNothingReplaced).utf8(projectCodePage().toUtf8(project))
                                : Message(MessageId::CliNothingReplacedBecause).utf8(projectCodePage().toUtf8(project)).utf8(why)));
  return false;
}

// Why a replacement changed nothing although OLD is in the project: the entries holding it
// are outside what the scope changes (extensions without --extensions, other directories
// under --dir). Empty when OLD is nowhere.
std::string outsideScope(const Workspace& ws, const std::string& oldPath, bool extensions, bool directoryOnly) {
  int inExtensions = 0, elsewhere = 0;
  std::string old = ws.codePage().upper(slashes(oldPath));
  const bool bareToo = !old.empty() && old.back() == '/';
  for (const PathEntry& e : ws.paths.entries) {
    if (e.empty) continue;
    const std::string path = ws.codePage().upper(slashes(e.path));
    if (path.find(old) == std::string::npos && !(bareToo && path + '/' == old)) continue;
    if (!extensions && isExtensionPath(e.path, ws.codePage())) ++inExtensions;
    else ++elsewhere;
  }
  std::string why;
  if (inExtensions > 0)
    why = said(Message(MessageId::CliOnlyInExtensions).utf8(ws.codePage().toUtf8(oldPath)).number(inExtensions));
  if (elsewhere > 0 && directoryOnly)
    why += std::string(why.empty() ? "" : "; ") +
           said(Message(MessageId::CliInOtherDirectories).utf8(ws.codePage().toUtf8(oldPath)).number(elsewhere));
  return why;
}

// The one option of a command whose only question is whether to overwrite: --yes.
std::function<bool(const std::string&)> yesOption(bool& yes) {
  return [&yes](const std::string& a) {
    if (a != "--yes") return false;
    yes = true;
    return true;
  };
}

enum class Scope { WholeProject, Directory, File };

void addReport(CommandReport& to, const CommandReport& more) {
  to.changedEntries += more.changedEntries;
  to.replacedCells += more.replacedCells;
  to.copiedFiles += more.copiedFiles;
  to.notCopiedFiles += more.notCopiedFiles;
  to.missingAtNewPlace += more.missingAtNewPlace;
}

// A conversion of whole projects: every path that begins with a rule's old text (in any
// letter case, "\\" or "/") begins with its new text instead; the rest of the path stays.
// `none` says why a project had nothing to convert.
int convertPrefixes(const Common& common, const std::vector<MappingRule>& rules, const ReplaceBoxes& boxes, bool yes,
                    const std::string& none) {
  return forEachProject("replace", common, 0, yes, [&](Workspace& ws, CliPlatform& cli) {
    applyMapping(ws, rules, MappingScope{RuleMatch::AtStart, boxes.extensions, CopyOptions{boxes.copy, boxes.overwrite}});
    if (!nothingLeftBehind(ws)) return false;
    if (ws.lastReport.changedEntries > 0) return true;
    // In a run over several projects one without such paths is left as it is.
    return somethingReplaced("replace", ws.project.ProjFileFullName, 0, cli, severalProjects() ? std::string() : none);
  });
}

// replace --to-unc / --to-drive: every path on a drive of a --share written as the share,
// or the other way round, at the start of the path only.
int convertShares(const Common& common, bool toUnc, const ReplaceBoxes& boxes, bool yes) {
  const char* flag = toUnc ? "--to-unc" : "--to-drive";
  if (batchOptions().shares.empty()) {
    printError("tamrel-cli replace: " + said(Message(MessageId::CliShareNeeded).utf8(flag)));
    return kExitUsage;
  }
  std::vector<MappingRule> rules;
  for (const Share& s : batchOptions().shares)
    rules.push_back(toUnc ? MappingRule{s.drive, s.unc, 0} : MappingRule{s.unc, s.drive, 0});
  return convertPrefixes(common, rules, boxes, yes, said(toUnc ? MessageId::CliNoPathsOnShareDrives : MessageId::CliNoPathsOnShares));
}

// replace --to-var NAME=DIR: every path under DIR, in either spelling of a --share, written
// as $NAME/..., and DIR is where $NAME is looked up for the rest of the run.
int convertToVariables(const Common& common, const std::vector<std::string>& values, const ReplaceBoxes& boxes, bool yes) {
  std::vector<MappingRule> rules;
  std::string dirs;
  for (const std::string& value : values) {
    auto text = fromTerminal(value, MessageId::CliWhatToVarValue);
    if (!text) return kExitUsage;
    const std::size_t eq = text->find('=');
    std::string name = eq == std::string::npos ? *text : text->substr(0, eq);
    if (!name.empty() && name[0] == '$') name.erase(0, 1);
    if (eq == std::string::npos || !isVariableName(name) || eq + 1 >= text->size()) {
      printError("tamrel-cli replace: " + said(Message(MessageId::ToVarExpected).in(projectCodePage()).text(*text)));
      return kExitUsage;
    }
    std::string dir = slashes(text->substr(eq + 1));
    if (!pathAccepted(dir, "replace", MessageId::CliWhatToVarDirectory)) return kExitUsage;
    if (dir.back() != '/') dir += '/';
    defineRunVariable(name, dir);
    rules.push_back({dir, "$" + name + "/", 0});
    if (const auto other = otherSpelling(dir, batchOptions().shares, projectCodePage()))
      rules.push_back({*other, "$" + name + "/", 0});
    dirs += (dirs.empty() ? "" : ", ") + dir;
  }
  return convertPrefixes(common, rules, boxes, yes,
                         said(Message(MessageId::NoPathsUnderDirectory).in(projectCodePage()).text(dirs)));
}

}  // namespace

// A project that would point at files the copying left behind is not saved.
bool nothingLeftBehind(const Workspace& ws) {
  if (ws.lastReport.notCopiedFiles == 0) return true;
  printError("tamrel-cli replace: " + said(Message(MessageId::CliFilesNotCopied)
                                              .utf8(ws.codePage().toUtf8(ws.project.ProjFileFullName))
                                              .number(ws.lastReport.notCopiedFiles)));
  return false;
}

bool saveEdited(const std::string& shownName, const std::function<bool(Workspace&, CliPlatform&)>& edit) {
  return saveOne(shownName, Common{}, false, edit) != Outcome::Failed;
}

int runRewrite(const std::vector<std::string>& args) {
  Common common;
  bool yes = false;
  if (!parseArgs("rewrite", args, common, yesOption(yes))) return kExitUsage;
  return forEachProject("rewrite", common, 0, yes, [](Workspace&, CliPlatform&) { return true; });
}

int runReplace(const std::vector<std::string>& args) {
  Common common;
  Scope scope = Scope::WholeProject;
  int scopes = 0;
  bool sameNames = false, copy = false, overwrite = false, yes = false, prefix = false, mapNext = false;
  bool extensions = false, toUnc = false, toDrive = false;
  std::optional<std::string> mapFile;
  std::vector<std::string> toVariables;
  // --map FILE and --to-var NAME=DIR take the argument after them, which parseArgs would hand
  // over as a positional one.
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--map" && i + 1 < args.size() && !mapFile) {
      mapFile = args[++i];
      mapNext = true;
    } else if (args[i] == "--to-var" && i + 1 < args.size()) {
      toVariables.push_back(args[++i]);
    } else if (args[i].rfind("--to-var=", 0) == 0) {
      toVariables.push_back(args[i].substr(9));
    } else {
      rest.push_back(args[i]);
    }
  }
  const bool parsed = parseArgs("replace", rest, common, [&](const std::string& a) {
    if (a == "--prefix") return prefix = true;
    if (a == "--dir") scope = Scope::Directory, ++scopes;
    else if (a == "--file") scope = Scope::File, ++scopes;
    else if (a == "--whole-project") scope = Scope::WholeProject, ++scopes;
    else if (a == "--same-names") sameNames = true;
    else if (a == "--copy") copy = true;
    else if (a == "--overwrite") overwrite = true;
    else if (a == "--extensions") extensions = true;
    else if (a == "--yes") yes = true;
    else if (a == "--to-unc") toUnc = true;
    else if (a == "--to-drive") toDrive = true;
    else return false;
    return true;
  });
  if (!parsed) return kExitUsage;
  if (scopes > 1) {
    printError("tamrel-cli replace: " + said(MessageId::CliOneScopeOnly));
    return kExitUsage;
  }
  if (toUnc || toDrive || !toVariables.empty()) {
    if ((toUnc ? 1 : 0) + (toDrive ? 1 : 0) + (toVariables.empty() ? 0 : 1) > 1) {
      printError("tamrel-cli replace: " + said(Message(MessageId::ConversionsExclusive)));
      return kExitUsage;
    }
    const char* flag = toUnc ? "--to-unc" : toDrive ? "--to-drive" : "--to-var";
    if (scopes > 0 || mapNext || prefix) {
      printError("tamrel-cli replace: " + said(Message(MessageId::CliShareWholeProject).utf8(flag)));
      return kExitUsage;
    }
    const ReplaceBoxes boxes{sameNames, copy, overwrite, extensions};
    return toVariables.empty() ? convertShares(common, toUnc, boxes, yes) : convertToVariables(common, toVariables, boxes, yes);
  }
  if (mapNext) {
    if (scopes > 0) {
      printError("tamrel-cli replace: " + said(MessageId::CliMapNeedsNoScope));
      return kExitUsage;
    }
    ReplaceBoxes boxes{sameNames, copy, overwrite, extensions};
    return runReplaceMap(*mapFile, prefix, boxes, [&](const std::function<bool(Workspace&, CliPlatform&)>& edit) {
      return forEachProject("replace", common, 0, yes, edit);
    });
  }
  if (prefix) {
    printError("tamrel-cli replace: " + said(MessageId::CliPrefixNeedsMap));
    return kExitUsage;
  }
  if (common.positional.size() < 2) {
    printError("tamrel-cli replace: " + said(MessageId::CliReplaceArguments));
    return kExitUsage;
  }
  auto oldPath = fromTerminal(common.positional[0], MessageId::CliWhatOldPath);
  auto newPath = fromTerminal(common.positional[1], MessageId::CliWhatNewPath);
  if (!oldPath || !newPath) return kExitUsage;
  if (!pathAccepted(*oldPath, "replace", MessageId::CliWhatOldPath) || !pathAccepted(*newPath, "replace", MessageId::CliWhatNewPath))
    return kExitUsage;
  // The table keeps its paths with slashes, as the tree shows them: "data\" means data/.
  *oldPath = slashes(*oldPath);
  // A directory path ends with its separator, as the window's boxes write it: OLD is
  // completed as NEW is, so that "data" replaces data/ and not the "data" of data2/.
  if (scope != Scope::File && !oldPath->empty() && oldPath->back() != '/' && oldPath->back() != '\\') *oldPath += '/';

  return forEachProject("replace", common, 2, yes, [&](Workspace& ws, CliPlatform& cli) {
    // The request of the node that the window's user would click for OLD.
    std::optional<ReplaceRequest> request =
        scope == Scope::Directory ? ReplaceRequest::forDirectoryText(ws.tree, *oldPath, *newPath, ws.codePage())
        : scope == Scope::File    ? ReplaceRequest::forFileText(ws.tree, *oldPath, *newPath, ws.codePage())
                                  : ReplaceRequest::forWholeProject(ws.tree, *oldPath, *newPath);
    if (!request) {
      // Nothing to click: the window's user could not replace here either.
      printError("tamrel-cli replace: " +
                 said(scope == Scope::Directory ? Message(MessageId::CliNoSuchDirectory).utf8(common.positional[0])
                      : scope == Scope::File    ? Message(MessageId::CliNoSuchFile).utf8(common.positional[0])
                                                : Message(MessageId::CliNoDirectories)));
      return false;
    }
    if (sameNames && request->scope == ReplaceScope::File) request->scope = ReplaceScope::FileWithSameNames;
    request->setCopy({copy, overwrite});
    request->extensions = extensions;
    ws.replace(*request);
    // The same place in its other spelling (--share) is replaced too.
    if (const auto other = otherSpelling(*oldPath, batchOptions().shares, ws.codePage())) {
      std::optional<ReplaceRequest> same =
          scope == Scope::Directory ? ReplaceRequest::forDirectoryText(ws.tree, *other, *newPath, ws.codePage())
          : scope == Scope::File    ? ReplaceRequest::forFileText(ws.tree, *other, *newPath, ws.codePage())
                                    : ReplaceRequest::forWholeProject(ws.tree, *other, *newPath);
      if (same) {
        if (sameNames && same->scope == ReplaceScope::File) same->scope = ReplaceScope::FileWithSameNames;
        same->setCopy({copy, overwrite});
        const CommandReport first = ws.lastReport;
        if (first.notCopiedFiles == 0) {
          ws.replace(*same);
          addReport(ws.lastReport, first);
        }
      }
    }
    if (!nothingLeftBehind(ws)) return false;
    if (ws.lastReport.changedEntries > 0) return true;
    return somethingReplaced("replace", ws.project.ProjFileFullName, 0, cli,
                             outsideScope(ws, *oldPath, extensions, scope == Scope::Directory));
  });
}

int runSqlReplace(const std::vector<std::string>& args) {
  Common common;
  common.sql = SqlGrid::Loaded;
  bool yes = false;
  if (!parseArgs("sql-replace", args, common, yesOption(yes))) return kExitUsage;
  if (common.positional.size() < 2) {
    printError("tamrel-cli sql-replace: " + said(MessageId::CliSqlReplaceArguments));
    return kExitUsage;
  }
  auto find = fromTerminal(common.positional[0], MessageId::CliWhatFindText);
  auto replace = fromTerminal(common.positional[1], MessageId::CliWhatReplaceText);
  if (!find || !replace) return kExitUsage;
  return forEachProject("sql-replace", common, 2, yes, [&](Workspace& ws, CliPlatform& cli) {
    ws.replaceSql({*find, *replace, SqlReplaceRequest::dataBlock(ws.grid)});
    return somethingReplaced("sql-replace", ws.project.ProjFileFullName, ws.lastReport.replacedCells, cli);
  });
}

}  // namespace tamrel::cli
