// The batch commands that change projects: rewrite, replace and sql-replace. Each opens a
// project as the window opens a command-line name, does what the window's command does,
// and saves it: over itself with its ".old" backup, or with -o to another file.
#include <functional>

#include "CliPlatform.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel::cli {

namespace {

struct Common {
  std::optional<std::string> output;  // -o, Windows-1251
  std::vector<std::string> positional;
};

// Splits off -o OUT and collects the positional arguments; other options go to `option`,
// which returns false for one it does not know.
bool parseArgs(const std::string& command, const std::vector<std::string>& args, Common& common,
               const std::function<bool(const std::string&)>& option) {
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!optionsEnd && a == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && (a == "-o" || a == "--output")) {
      if (i + 1 >= args.size()) {
        printError("tamrel-cli " + command + ": после -o не указан файл");
        return false;
      }
      if (common.output) {
        printError("tamrel-cli " + command + ": ключ -o указан дважды");
        return false;
      }
      auto out = fromTerminal(args[++i], "имя файла");
      if (!out) return false;
      common.output = *out;
    } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
      if (!option(a)) {
        printError("tamrel-cli " + command + ": неизвестный ключ " + a);
        return false;
      }
    } else {
      common.positional.push_back(a);
    }
  }
  return true;
}

// One project: open, edit, save. False when anything was reported or refused.
bool saveOne(const std::string& name, const std::string& project, const Common& common, bool yesToAll,
             const std::function<bool(Workspace&, CliPlatform&)>& edit) {
  CliPlatform cli;
  cli.prompter.yesToAll = yesToAll;
  Workspace ws(cli.platform());
  try {
    if (!openProject(ws, cli.prompter, project, name)) return false;
    if (!edit(ws, cli)) return false;
    if (common.output) {
      cli.dialog.saveTarget = *common.output;
      ws.saveAs();
    } else {
      ws.save();
    }
  } catch (const Failure& f) {
    // A failure that no command caught: this project is given up, the others go on.
    printError("tamrel-cli: " + name + ": " + cp1251::toUtf8(f.description) + " (" + std::to_string(f.number) +
               "). " + "Проект не записан.");
    return false;
  } catch (const std::exception& e) {
    printError("tamrel-cli: " + name + ": " + e.what() + ". Проект не записан.");
    return false;
  }
  return cli.prompter.reported == 0;
}

// Opens each project, runs `edit` on it and saves it unless the edit was refused; the exit
// status of the command.
int forEachProject(const std::string& command, const Common& common, std::size_t firstProject, bool yesToAll,
                   const std::function<bool(Workspace&, CliPlatform&)>& edit) {
  if (common.positional.size() <= firstProject) {
    printError("tamrel-cli " + command + ": не указан проект");
    return 2;
  }
  const std::size_t projects = common.positional.size() - firstProject;
  if (common.output && projects > 1) {
    printError("tamrel-cli " + command + ": с ключом -o можно сохранить только один проект, указано " +
               std::to_string(projects));
    return 2;
  }
  int status = 0;
  for (std::size_t i = firstProject; i < common.positional.size(); ++i) {
    const std::string& name = common.positional[i];
    auto project = fromTerminal(name, "имя проекта");
    if (!project) {
      status = 1;
      continue;
    }
    if (!saveOne(name, *project, common, yesToAll, edit)) status = 1;
  }
  return status;
}

enum class Scope { WholeProject, Directory, File };

// The node that the window's user would click for OLD, 0 when there is none.
int findNode(const Tree& tree, Scope scope, const std::string& old) {
  for (int i = 1; i <= tree.count(); ++i) {
    const TreeNode& node = tree.node(i);
    if (node.key.empty()) continue;
    if (scope == Scope::Directory && node.key[0] == 'd' && equalsIgnoreCase(node.text, old)) return i;
    if (scope == Scope::File && node.key[0] == 'f' && node.parent != 0 &&
        equalsIgnoreCase(tree.node(node.parent).text + node.text, old))
      return i;
    if (scope == Scope::WholeProject && node.key[0] == 'd') return i;
  }
  return 0;
}

}  // namespace

int runRewrite(const std::vector<std::string>& args) {
  Common common;
  if (!parseArgs("rewrite", args, common, [](const std::string&) { return false; })) return 2;
  return forEachProject("rewrite", common, 0, false, [](Workspace&, CliPlatform&) { return true; });
}

int runReplace(const std::vector<std::string>& args) {
  Common common;
  Scope scope = Scope::WholeProject;
  int scopes = 0;
  bool sameNames = false, copy = false, overwrite = false, yes = false;
  const bool parsed = parseArgs("replace", args, common, [&](const std::string& a) {
    if (a == "--dir") scope = Scope::Directory, ++scopes;
    else if (a == "--file") scope = Scope::File, ++scopes;
    else if (a == "--whole-project") scope = Scope::WholeProject, ++scopes;
    else if (a == "--same-names") sameNames = true;
    else if (a == "--copy") copy = true;
    else if (a == "--overwrite") overwrite = true;
    else if (a == "--yes") yes = true;
    else return false;
    return true;
  });
  if (!parsed) return 2;
  if (scopes > 1) {
    printError("tamrel-cli replace: укажите только один из ключей --dir, --file, --whole-project");
    return 2;
  }
  if (common.positional.size() < 2) {
    printError("tamrel-cli replace: нужны OLD, NEW и хотя бы один проект");
    return 2;
  }
  auto oldPath = fromTerminal(common.positional[0], "старый путь");
  auto newPath = fromTerminal(common.positional[1], "новый путь");
  if (!oldPath || !newPath) return 2;
  // A directory path ends with its separator, as the window's boxes write it: OLD is
  // completed as NEW is, so that "data" replaces data/ and not the "data" of data2/.
  if (scope != Scope::File && !oldPath->empty() && oldPath->back() != '/' && oldPath->back() != '\\') *oldPath += '/';

  return forEachProject("replace", common, 2, yes, [&](Workspace& ws, CliPlatform&) {
    const int node = findNode(ws.tree, scope, *oldPath);
    if (node == 0) {
      // Nothing to click: the window's user could not replace here either.
      printError(scope == Scope::Directory ? "tamrel-cli replace: в проекте нет каталога " + common.positional[0]
                 : scope == Scope::File     ? "tamrel-cli replace: в проекте нет файла " + common.positional[0]
                                            : "tamrel-cli replace: в проекте нет каталогов с файлами");
      return false;
    }
    ws.nodeClick(node);
    if (scope == Scope::WholeProject) ws.controls.TxtOldPath = *oldPath;
    ws.controls.ChkAllProj = scope == Scope::WholeProject;
    ws.controls.ChkAllNames = sameNames;
    // Ticking "Копировать файлы" ticks same names and overwriting too; only same names
    // stays coupled to it, overwriting can be unticked again.
    ws.controls.ChkCopyFile = copy;
    ws.clickCopyFile();
    ws.controls.ChkOverwrite = overwrite;
    ws.controls.TxtNewPath = *newPath;
    ws.newPathLostFocus();
    ws.changePath();
    // A project that would point at files the copying left behind is not saved.
    if (ws.lastReport.notCopiedFiles > 0) {
      printError("tamrel-cli replace: " + cp1251::toUtf8(ws.project.ProjFileFullName) + ": не скопировано файлов: " +
                 std::to_string(ws.lastReport.notCopiedFiles) + ". Проект не записан.");
      return false;
    }
    return true;
  });
}

int runSqlReplace(const std::vector<std::string>& args) {
  Common common;
  if (!parseArgs("sql-replace", args, common, [](const std::string&) { return false; })) return 2;
  if (common.positional.size() < 2) {
    printError("tamrel-cli sql-replace: нужны FIND, REPLACE и хотя бы один проект");
    return 2;
  }
  auto find = fromTerminal(common.positional[0], "искомый текст");
  auto replace = fromTerminal(common.positional[1], "текст замены");
  if (!find || !replace) return 2;
  return forEachProject("sql-replace", common, 2, false, [&](Workspace& ws, CliPlatform&) {
    ws.controls.TxtOldSQL = *find;
    ws.controls.TxtNewSQL = *replace;
    ws.grid.setRow(1);
    ws.grid.setCol(2);
    ws.grid.setRowSel(ws.grid.rows() - 1);
    ws.grid.setColSel(5);
    ws.replaceSQL();
    return true;
  });
}

}  // namespace tamrel::cli
