// find: where the missing data files of projects went. The search roots are indexed once for
// all projects; the proposals are printed as a mapping file (counts and choices as comments),
// and with --apply the unambiguous ones are made as directory replacements and saved.
#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "CliPlatform.h"
#include "RunReportFile.h"
#include "ProjectArgs.h"
#include "find/FileIndex.h"
#include "find/MoveFinder.h"
#include "replace/PathMapping.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel::cli {

namespace {

constexpr int kChoicesShown = 10;

std::string countsComment(const FileIndex& index, int depth) {
  const IndexCounts& c = index.counts();
  return "просмотрено каталогов: " + std::to_string(c.directories) + ", файлов: " + std::to_string(c.files) +
         "\nпропущено: скрытых " + std::to_string(c.hidden) + ", петель символических ссылок " +
         std::to_string(c.linkLoops) + ", повторных каталогов " + std::to_string(c.repeated) +
         ", недоступных каталогов " + std::to_string(c.unreadable) + ", каталогов глубже " + std::to_string(depth) +
         " уровней " + std::to_string(c.tooDeep) + ", имён вне кодировки " + std::to_string(c.unfitNames);
}

std::string foundText(const MoveCandidate& c, int missing) {
  std::string text = "найдено " + std::to_string(c.found) + " из " + std::to_string(missing);
  if (c.present > c.found) text += " (ещё " + std::to_string(c.present - c.found) + " без остальных файлов семейства)";
  return text;
}

// The other directories of the project that a rule for `old` would reach too when it is
// applied as a text replacement over the whole project (they begin with it): their upper-cased
// texts, sorted, with the texts the tree shows.
std::vector<std::string> reachedToo(const std::vector<std::pair<std::string, std::string>>& sortedDirs,
                                    const std::string& old, const std::set<std::string>& mappedUpper) {
  std::vector<std::string> reached;
  const std::string key = projectCodePage().upper(old);
  auto it = std::upper_bound(sortedDirs.begin(), sortedDirs.end(), key,
                             [](const std::string& k, const auto& dir) { return k < dir.first; });
  for (; it != sortedDirs.end() && it->first.compare(0, key.size(), key) == 0; ++it)
    if (!mappedUpper.count(it->first)) reached.push_back(it->second);
  return reached;
}

// Appends a project's proposals to the mapping file. rulesSoFar holds the rules of earlier
// projects, so that one file serves the whole run: a repeated rule is written once, a
// contradicting one as a comment.
void writeProposals(MappingWriter& out, const std::string& shown, Workspace& ws,
                    const std::vector<MoveProposal>& proposals, std::map<std::string, std::string>& rulesSoFar) {
  out.blank();
  out.comment("проект: " + shown);
  int proposed = 0, ambiguous = 0, notFound = 0;
  for (const MoveProposal& p : proposals)
    (p.kind == MoveKind::Proposed ? proposed : p.kind == MoveKind::Ambiguous ? ambiguous : notFound)++;
  out.comment("каталогов с недостающими файлами: " + std::to_string(proposals.size()) + "; предложено: " +
              std::to_string(proposed) + ", на выбор: " + std::to_string(ambiguous) +
              ", не найдено: " + std::to_string(notFound));

  std::vector<std::pair<std::string, std::string>> dirs;
  for (int d = ws.tree.count() ? ws.tree.firstChild(1) : 0; d; d = ws.tree.nextSibling(d))
    if (ws.tree.firstChild(d)) dirs.emplace_back(ws.codePage().upper(ws.tree.node(d).text), ws.tree.node(d).text);
  std::sort(dirs.begin(), dirs.end());
  std::set<std::string> mapped;
  for (const MoveProposal& p : proposals)
    if (p.kind == MoveKind::Proposed) mapped.insert(ws.codePage().upper(p.oldDirectory));

  for (const MoveProposal& p : proposals) {
    const std::string old = ws.codePage().toUtf8(p.oldDirectory);
    if (p.kind == MoveKind::NotFound) {
      out.comment(old + ": не найдено ни одного из " + std::to_string(p.missing) + " файлов");
      continue;
    }
    if (p.kind == MoveKind::Ambiguous) {
      out.comment(old + ": файлы найдены в нескольких местах или врозь, правило не предложено; выберите одно:");
      for (std::size_t i = 0; i < p.candidates.size() && i < static_cast<std::size_t>(kChoicesShown); ++i) {
        out.comment(foundText(p.candidates[i], p.missing));
        out.commentedRule(p.oldDirectory, p.candidates[i].directory);
      }
      if (p.candidates.size() > static_cast<std::size_t>(kChoicesShown))
        out.comment("и ещё мест: " + std::to_string(p.candidates.size() - kChoicesShown));
      continue;
    }
    const MoveCandidate& c = p.candidates[0];
    out.comment(foundText(c, p.missing));
    for (const std::string& other : reachedToo(dirs, p.oldDirectory, mapped))
      out.comment("замена текста по всему проекту затронет и каталог " + ws.codePage().toUtf8(other));
    const std::string key = ws.codePage().upper(p.oldDirectory);
    auto [it, added] = rulesSoFar.emplace(key, c.directory);
    if (added) {
      if (!out.rule(p.oldDirectory, c.directory))
        out.comment("путь с табуляцией, переводом строки или # в начале не записать строкой правила: " + old +
                    " -> " + ws.codePage().toUtf8(c.directory));
    } else if (it->second == c.directory) {
      out.comment("то же правило, что выше:");
      out.commentedRule(p.oldDirectory, c.directory);
    } else {
      out.comment("выше для этого каталога предложено другое место; здесь:");
      out.commentedRule(p.oldDirectory, c.directory);
    }
  }
}

}  // namespace

int runFind(const std::vector<std::string>& args) {
  std::vector<std::string> roots;
  std::vector<std::string> positional;
  IndexOptions options;
  bool apply = false, optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!optionsEnd && a == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && (a == "--search" || a == "--depth")) {
      if (i + 1 >= args.size()) {
        printError("tamrel-cli find: после " + a + " не указано значение");
        return 2;
      }
      const std::string& value = args[++i];
      if (a == "--search") {
        auto root = fromTerminal(value, "каталог поиска");
        if (!root) return 2;
        roots.push_back(*root);
      } else {
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), options.depth);
        if (ec != std::errc() || ptr != value.data() + value.size() || options.depth < 0) {
          printError("tamrel-cli find: глубина поиска должна быть целым числом не меньше 0, указано \"" + value + "\"");
          return 2;
        }
      }
    } else if (!optionsEnd && a == "--apply") {
      apply = true;
    } else if (!optionsEnd && a == "--no-journal") {
      RunJournal::current().disable();
    } else if (!optionsEnd && a == "--report" && i + 1 < args.size()) {
      if (!reportNameAccepted("find", args[i + 1])) return 2;
      RunReportFile::current().setFile(args[++i]);
    } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
      printError("tamrel-cli find: неизвестный ключ " + a);
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  if (roots.empty()) {
    printError("tamrel-cli find: не указан каталог поиска (--search DIR)");
    return 2;
  }
  if (positional.empty()) {
    printError("tamrel-cli find: не указан проект");
    return 2;
  }

  const ProjectArgs named = expandProjects("find", positional);
  if (named.unconvertible > 0) return 2;
  const std::vector<ProjectArg>& projects = named.projects;
  NativeFileSystem fs;
  fs.setCodePage(projectCodePage());

  FileIndex index;
  index.build(fs, roots, options);
  for (const RootFailure& f : index.rootFailures())
    printError("tamrel-cli find: каталог поиска " + projectCodePage().toUtf8(f.root) + " не прочитан: " +
               projectCodePage().toUtf8(f.reason));
  if (index.rootFailures().size() == roots.size()) return 2;

  MappingWriter out(projectCodePage());
  out.comment("tamrel-cli find: правила замены каталогов (СТАРЫЙ<TAB>НОВЫЙ); строки с # не применяются");
  out.comment(countsComment(index, options.depth));
  std::map<std::string, std::string> rulesSoFar;
  int status = 0;
  for (const ProjectArg& p : projects) {
    bool unresolved = false, opened = false, nothingToApply = false;
    auto propose = [&](Workspace& ws, CliPlatform&) {
      opened = true;
      const auto proposals = proposeMoves(index, missingDirectories(ws));
      writeProposals(out, p.shown, ws, proposals, rulesSoFar);
      unresolved = std::any_of(proposals.begin(), proposals.end(),
                               [](const MoveProposal& m) { return m.kind != MoveKind::Proposed; });
      if (!apply) return true;
      const auto moves = unambiguousMoves(proposals);
      if (moves.empty()) {
        nothingToApply = true;
        printError("tamrel-cli find: " + p.shown + ": нечего заменять, проект не записан");
        return false;
      }
      const MovesApplied done = applyMoves(ws, moves);
      out.comment("заменено каталогов: " + std::to_string(done.applied) + ", путей: " +
                  std::to_string(done.changedEntries));
      return done.applied > 0;
    };
    bool ok = false;
    if (apply) {
      ok = saveEdited(p.shown, propose);
    } else {
      // Opened as every command opens a project: without the SQL grid and undo states it
      // does not use, its failures said in the program's language.
      ok = withOpenProject(p.shown, "Проект не просмотрен.", false, SqlGrid::Skipped, [&](Workspace& ws, CliPlatform& cli) {
             return propose(ws, cli) ? Outcome::Done : Outcome::Failed;
           }) != Outcome::Failed;
    }
    if (!opened || (!ok && !nothingToApply)) status = 3;
    else if ((unresolved || nothingToApply) && status == 0) status = 1;
  }
  writeOut(out.text());
  return status;
}

}  // namespace tamrel::cli
