// SPDX-License-Identifier: GPL-3.0-or-later
// find: where the missing data files of projects went. The search roots are indexed once for
// all projects; the proposals are printed as a mapping file (counts and choices as comments),
// and with --apply the unambiguous ones are made as directory replacements and saved.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <set>

#include "CliPlatform.h"
#include "RunReportFile.h"
#include "ProjectArgs.h"
#include "Runner.h"
#include "commands/MappingCommand.h"
#include "commands/MoveCommand.h"
#include "find/FileIndex.h"
#include "find/MoveFinder.h"
#include "project/PathKind.h"
#include "replace/PathMapping.h"
#include "replace/Shares.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel::cli {

namespace {

constexpr int kChoicesShown = 10;

std::string countsComment(const FileIndex& index, int depth) {
  const IndexCounts& c = index.counts();
  return said(Message(MessageId::CliFindCounts)
                  .number(c.directories)
                  .number(c.files)
                  .number(c.hidden)
                  .number(c.linkLoops)
                  .number(c.repeated)
                  .number(c.unreadable)
                  .number(depth)
                  .number(c.tooDeep)
                  .number(c.unfitNames));
}

std::string foundText(const MoveCandidate& c, int missing) {
  std::string text = said(Message(MessageId::CliFindFound).number(c.found).number(missing));
  if (c.present > c.found) text += said(Message(MessageId::CliFindFoundApart).number(c.present - c.found));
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

// A directory found below a folder that --drive gives a letter, as a path on that drive (the
// longest such folder): the project is read by ArcView on Windows, where that folder is the
// drive. Elsewhere the directory as found.
std::string onMappedDrive(const std::string& found) {
#ifdef _WIN32
  return found;  // drive letters are the system's own
#else
  namespace fs = std::filesystem;
  std::string result = found;
  std::size_t longest = 0;
  const std::string normal = fs::path(found).lexically_normal().generic_string();
  for (const auto& [letter, dir] : batchOptions().drives) {
    std::error_code ec;
    std::string root = fs::absolute(fs::path(dir), ec).lexically_normal().generic_string();
    if (ec || root.empty()) continue;
    if (root.back() != '/') root += '/';
    if (root.size() <= longest || normal.compare(0, root.size(), root) != 0) continue;
    longest = root.size();
    result = std::string(1, letter) + ":/" + normal.substr(root.size());
  }
  return result;
#endif
}

// What the first look at a project found, kept until every project's rules are known.
struct ProjectFound {
  std::string shown;
  bool opened = false;
  std::vector<MoveProposal> proposals;
  std::vector<std::pair<std::string, std::string>> dirs;  // its directories with files: upper-cased, as shown
  ProjectPaths paths;
  int extensionsLeft = 0;  // missing extensions not looked for (no --extensions)
  // Missing extensions named by a variable: no rule mends them, the variable's value does.
  // The path as written and where it was looked for (empty: the variable has no value), in
  // the project's code page.
  std::vector<std::pair<std::string, std::string>> variableExtensions;
};

// A rule of the mapping file: which project's proposal made it first.
struct FoundRule {
  std::string oldPath, newPath;
};

// Appends a project's proposals to the mapping file. A rule is written active only when it
// is in `ruleOf` (the first project that proposed it) as this very proposal, and when the
// check of every project found that it breaks nothing; otherwise as a comment, with why.
void writeProposals(MappingWriter& out, const ProjectFound& p, const std::vector<FoundRule>& rules,
                    const std::map<std::string, std::size_t>& ruleOf, const std::vector<std::vector<std::string>>& broken,
                    const std::map<std::size_t, std::size_t>& twinOf, std::set<std::size_t>& written) {
  const CodePage& cp = projectCodePage();
  out.blank();
  out.comment(said(Message(MessageId::CliProjectLine).utf8(p.shown)));
  int proposed = 0, ambiguous = 0, notFound = 0;
  for (const MoveProposal& m : p.proposals)
    (m.kind == MoveKind::Proposed ? proposed : m.kind == MoveKind::Ambiguous ? ambiguous : notFound)++;
  out.comment(said(Message(MessageId::CliFindProposals)
                       .number(static_cast<std::int64_t>(p.proposals.size()))
                       .number(proposed)
                       .number(ambiguous)
                       .number(notFound)));
  if (p.extensionsLeft > 0)
    out.comment(said(Message(MessageId::CliFindExtensionsLeft).number(p.extensionsLeft)));
  if (!p.variableExtensions.empty()) {
    out.comment(said(Message(MessageId::CliFindVariableExtensions).number(static_cast<std::int64_t>(p.variableExtensions.size()))));
    for (const auto& [path, at] : p.variableExtensions)
      out.comment("  " + cp.toUtf8(path) + " (" + (at.empty() ? said(MessageId::CliFindVariableUnset) : cp.toUtf8(at)) + ")");
  }
  std::set<std::string> mapped;
  for (const MoveProposal& m : p.proposals)
    if (m.kind == MoveKind::Proposed) mapped.insert(cp.upper(m.oldDirectory));

  for (const MoveProposal& m : p.proposals) {
    const std::string old = cp.toUtf8(m.oldDirectory);
    if (m.kind == MoveKind::NotFound) {
      out.comment(said(Message(MessageId::CliFindNoneFound).utf8(old).number(m.missing)));
      continue;
    }
    if (m.kind == MoveKind::Ambiguous) {
      out.comment(said(Message(MessageId::CliFindAmbiguous).utf8(old)));
      for (std::size_t i = 0; i < m.candidates.size() && i < static_cast<std::size_t>(kChoicesShown); ++i) {
        out.comment(foundText(m.candidates[i], m.missing));
        out.commentedRule(m.oldDirectory, m.candidates[i].directory);
      }
      if (m.candidates.size() > static_cast<std::size_t>(kChoicesShown))
        out.comment(said(Message(MessageId::CliFindMorePlaces).number(static_cast<std::int64_t>(m.candidates.size()) - kChoicesShown)));
      continue;
    }
    const MoveCandidate& c = m.candidates[0];
    out.comment(foundText(c, m.missing));
    for (const std::string& other : reachedToo(p.dirs, m.oldDirectory, mapped))
      out.comment(said(Message(MessageId::CliFindReachesToo).utf8(cp.toUtf8(other))));
    const auto it = ruleOf.find(cp.upper(m.oldDirectory));
    const std::size_t rule = it->second;
    if (rules[rule].newPath != c.directory) {
      out.comment(said(MessageId::CliFindOtherPlaceAbove));
      out.commentedRule(m.oldDirectory, c.directory);
      continue;
    }
    if (!broken[rule].empty()) {
      out.comment(said(MessageId::CliFindRuleLeftOut));
      for (std::size_t k = 0; k < broken[rule].size() && k < static_cast<std::size_t>(kChoicesShown); ++k)
        out.comment("  " + cp.toUtf8(broken[rule][k]));
      if (broken[rule].size() > static_cast<std::size_t>(kChoicesShown))
        out.comment("  " + said(Message(MessageId::CliFindMorePaths).number(static_cast<std::int64_t>(broken[rule].size()) - kChoicesShown)));
      out.commentedRule(m.oldDirectory, c.directory);
      continue;
    }
    if (!written.insert(rule).second) {
      out.comment(said(MessageId::CliFindSameRule));
      out.commentedRule(m.oldDirectory, c.directory);
      continue;
    }
    if (!out.rule(m.oldDirectory, c.directory))
      out.comment(said(Message(MessageId::CliFindRuleUnwritable).utf8(old).utf8(cp.toUtf8(c.directory))));
    // Where the project writes the directory in its other spelling too, that moves with it.
    if (const auto twin = twinOf.find(rule); twin != twinOf.end() && written.insert(twin->second).second) {
      out.comment(said(Message(MessageId::FindOtherSpelling)));
      if (broken[twin->second].empty()) out.rule(rules[twin->second].oldPath, c.directory);
      else out.commentedRule(rules[twin->second].oldPath, c.directory);
    }
  }
}

// With --share a drive and its share are one place: a file found in the other spelling is not
// missing, and the two spellings of one directory are one place to look for.
void oneSpellingOfEachPlace(Workspace& ws, std::vector<MissingDirectory>& missing,
                            std::vector<MissingDirectoryEntry>& entries) {
  const std::vector<Share>& shares = batchOptions().shares;
  if (shares.empty()) return;
  const CodePage& cp = ws.codePage();
  FileSystem& fs = ws.platform().fileSystem;
  auto foundAt = [&](const std::string& path) { return pathFound(fs, path, ws.project.ProjHomeDir, ws.variables, shares); };
  std::map<std::string, std::size_t> placeOf;  // upper-cased, with slashes -> place in `kept`
  std::vector<MissingDirectory> kept;
  for (MissingDirectory& m : missing) {
    std::erase_if(m.files, [&](const std::string& f) { return foundAt(m.directory + f); });
    if (m.files.empty()) continue;
    const auto other = otherSpelling(m.directory, shares, cp);
    if (auto it = other ? placeOf.find(cp.upper(*other)) : placeOf.end(); it != placeOf.end()) {
      std::vector<std::string>& into = kept[it->second].files;
      into.insert(into.end(), m.files.begin(), m.files.end());
      continue;
    }
    placeOf.emplace(cp.upper(slashes(m.directory)), kept.size());
    kept.push_back(std::move(m));
  }
  missing = std::move(kept);
  std::erase_if(entries, [&](const MissingDirectoryEntry& e) { return foundAt(e.directory); });
}

}  // namespace

int runFind(const std::vector<std::string>& args) {
  std::vector<std::string> roots;
  std::vector<std::string> positional;
  IndexOptions options;
  bool apply = false, optionsEnd = false, extensions = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!optionsEnd && a == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && (a == "--search" || a == "--depth")) {
      if (i + 1 >= args.size()) {
        printError("tamrel-cli find: " + said(Message(MessageId::OptionNoValueAfter).utf8(a)));
        return 2;
      }
      const std::string& value = args[++i];
      if (a == "--search") {
        auto root = fromTerminal(value, MessageId::CliWhatSearchDirectory);
        if (!root) return 2;
        roots.push_back(*root);
      } else {
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), options.depth);
        if (ec != std::errc() || ptr != value.data() + value.size() || options.depth < 0) {
          printError("tamrel-cli find: " + said(Message(MessageId::CliFindBadDepth).utf8(value)));
          return 2;
        }
      }
    } else if (!optionsEnd && a == "--apply") {
      apply = true;
    } else if (!optionsEnd && a == "--extensions") {
      extensions = true;
    } else if (!optionsEnd && a == "--no-journal") {
      RunJournal::current().disable();
    } else if (!optionsEnd && a == "--report" && i + 1 < args.size()) {
      if (!reportNameAccepted("find", args[i + 1])) return 2;
      RunReportFile::current().setFile(args[++i]);
    } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
      // The options every command shares: -j, --drive.
      const OptionRead shared = readBatchOption("find", args, i, false);
      if (shared == OptionRead::Bad) return 2;
      if (shared == OptionRead::Taken) continue;
      printError("tamrel-cli find: " + said(Message(MessageId::CliUnknownOption).utf8(a)));
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  if (roots.empty()) {
    printError("tamrel-cli find: " + said(MessageId::CliFindNoSearch));
    return 2;
  }
  if (positional.empty()) {
    printError("tamrel-cli find: " + said(MessageId::CliNoProject));
    return 2;
  }

  const ProjectArgs named = expandProjects("find", positional);
  if (named.unconvertible > 0) return 2;
  const std::vector<ProjectArg>& projects = named.projects;
  NativeFileSystem fs;
  fs.setCodePage(projectCodePage());
  for (const auto& [letter, dir] : batchOptions().drives) fs.mountDrive(letter, dir);

  FileIndex index;
  index.build(fs, roots, options);
  for (const RootFailure& f : index.rootFailures())
    printError("tamrel-cli find: " + said(Message(MessageId::CliFindRootUnread)
                                               .utf8(projectCodePage().toUtf8(f.root))
                                               .utf8(projectCodePage().toUtf8(f.reason))));
  if (index.rootFailures().size() == roots.size()) return 2;

  // First every project is looked at: a rule of the mapping file applies to every project,
  // so it is checked over all of them before anything is written or applied.
  std::vector<ProjectFound> found(projects.size());
  for (std::size_t i = 0; i < projects.size(); ++i) {
    ProjectFound& f = found[i];
    f.shown = projects[i].shown;
    withOpenProject(f.shown, said(MessageId::CliNotSearched), false, SqlGrid::Skipped, [&](Workspace& ws, CliPlatform&) {
      f.opened = true;
      std::vector<MissingDirectory> missing = missingDirectories(ws);
      // A name without a dot among the missing files is a directory the project names (a work
      // directory): it is looked for among the directories.
      for (MissingDirectory& m : missing)
        m.files.erase(std::remove_if(m.files.begin(), m.files.end(),
                                     [](const std::string& n) { return n.find('.') == std::string::npos; }),
                      m.files.end());
      missing.erase(std::remove_if(missing.begin(), missing.end(), [](const MissingDirectory& m) { return m.files.empty(); }),
                    missing.end());
      // The extensions, which the tree leaves out: looked for with --extensions, else counted.
      // One named by a variable is where its variable says; its value is what to mend.
      for (const PathEntry& e : ws.paths.entries) {
        if (e.empty || !isExtensionPath(e.path, ws.codePage())) continue;
        if (pathFound(ws.platform().fileSystem, e.path, ws.project.ProjHomeDir, ws.variables, batchOptions().shares))
          continue;
        if (!leadingVariable(e.path).empty()) {
          const LookedUpPath at = ws.lookupPath(e.path);
          f.variableExtensions.emplace_back(e.path, at.variableUnset() ? std::string() : at.path);
          continue;
        }
        if (!extensions) {
          ++f.extensionsLeft;
          continue;
        }
        const std::string dir = DirName(slashes(e.path));
        auto it = std::find_if(missing.begin(), missing.end(), [&](const MissingDirectory& m) {
          return equalsIgnoreCase(slashes(m.directory), dir, ws.codePage());
        });
        if (it == missing.end()) it = missing.insert(missing.end(), MissingDirectory{dir, {}});
        it->files.push_back(slashes(e.path).substr(dir.size()));
      }
      std::vector<MissingDirectoryEntry> missingEntries = missingDirectoryEntries(ws);
      oneSpellingOfEachPlace(ws, missing, missingEntries);
      f.proposals = proposeMoves(index, missing);
      proposeDirectoryEntryMoves(index, missingEntries, f.proposals);
      for (MoveProposal& m : f.proposals)
        for (MoveCandidate& c : m.candidates) c.directory = onMappedDrive(c.directory);
      for (int d = ws.tree.count() ? ws.tree.firstChild(1) : 0; d; d = ws.tree.nextSibling(d))
        if (ws.tree.firstChild(d)) f.dirs.emplace_back(ws.codePage().upper(ws.tree.node(d).text), ws.tree.node(d).text);
      std::sort(f.dirs.begin(), f.dirs.end());
      for (const PathEntry& e : ws.paths.entries)
        if (!e.empty) f.paths.paths.push_back(e.path);
      f.paths.homeDir = ws.project.ProjHomeDir;
      return Outcome::Done;
    });
  }
  // The rules, each old directory once: the first project's proposal for it.
  std::vector<FoundRule> rules;
  std::map<std::string, std::size_t> ruleOf;
  for (const ProjectFound& f : found)
    for (const MoveProposal& m : f.proposals)
      if (m.kind == MoveKind::Proposed && ruleOf.emplace(projectCodePage().upper(m.oldDirectory), rules.size()).second)
        rules.push_back({m.oldDirectory, m.candidates[0].directory});
  std::vector<ProjectPaths> allPaths;
  for (const ProjectFound& f : found)
    if (f.opened) allPaths.push_back(f.paths);
  // With --share, a moved directory that a project also writes in its other spelling takes
  // that spelling along: a rule of its own, checked as every other.
  std::map<std::size_t, std::size_t> twinOf;
  if (!batchOptions().shares.empty()) {
    const CodePage& cp = projectCodePage();
    std::set<std::string> written;  // every path, upper-cased with slashes
    for (const ProjectPaths& p : allPaths)
      for (const std::string& path : p.paths) written.insert(cp.upper(slashes(path)));
    for (std::size_t i = 0, n = rules.size(); i < n; ++i) {
      const auto other = otherSpelling(rules[i].oldPath, batchOptions().shares, cp);
      if (!other) continue;
      const std::string key = cp.upper(*other);
      const auto at = written.lower_bound(key);
      if (ruleOf.count(key) || at == written.end() || at->compare(0, key.size(), key) != 0) continue;
      twinOf.emplace(i, rules.size());
      ruleOf.emplace(key, rules.size());
      rules.push_back({*other, rules[i].newPath});
    }
  }
  std::vector<MappingRule> asRules;
  for (const FoundRule& r : rules) asRules.push_back({r.oldPath, r.newPath, 0});
  const auto broken = checkRules(asRules, allPaths, fs, runVariables(), extensions, &index, batchOptions().shares);
  std::vector<MappingRule> kept;
  for (std::size_t i = 0; i < asRules.size(); ++i)
    if (broken[i].empty()) kept.push_back(asRules[i]);

  MappingWriter out(projectCodePage());
  out.comment("tamrel-cli find: " + said(MessageId::CliFindHeader));
  out.comment(countsComment(index, options.depth));
  std::set<std::size_t> written;
  int status = named.unreachable > 0 ? 3 : 0;
  for (const ProjectFound& f : found) {
    if (!f.opened) {
      status = 3;
      continue;
    }
    writeProposals(out, f, rules, ruleOf, broken, twinOf, written);
    const bool unresolved = std::any_of(f.proposals.begin(), f.proposals.end(), [&](const MoveProposal& m) {
      if (m.kind != MoveKind::Proposed) return true;
      const std::size_t rule = ruleOf.at(projectCodePage().upper(m.oldDirectory));
      const auto twin = twinOf.find(rule);
      return !broken[rule].empty() || (twin != twinOf.end() && !broken[twin->second].empty());
    });
    // With --extensions a missing extension is looked for like a data file: one that no rule
    // can mend is left unfound.
    if ((unresolved || (extensions && !f.variableExtensions.empty())) && status == 0) status = 1;
  }
  if (apply) {
    // The kept rules, as replace --map applies them: what the mapping file says is made.
    for (const ProjectFound& f : found) {
      if (!f.opened) continue;
      bool nothing = false, refused = false;
      const bool ok = saveEdited(f.shown, [&](Workspace& ws, CliPlatform& cli) {
        const int reportedBefore = cli.prompter.reported;
        applyMapping(ws, kept, MappingScope{RuleMatch::Anywhere, extensions, CopyOptions{}});
        const int changed = ws.lastReport.changedEntries;
        if (changed == 0) {
          // A rule refused (a found directory's name that no Path: line can hold) is a
          // project not written because of a failure, not one that needed nothing.
          refused = cli.prompter.reported > reportedBefore;
          nothing = !refused;
          printError("tamrel-cli find: " + said(Message(MessageId::CliFindNothingToReplace).utf8(f.shown)));
          return false;
        }
        out.comment(said(Message(MessageId::CliFindReplaced).utf8(f.shown).number(changed)));
        return true;
      });
      if (!ok && !nothing) status = 3;
      else if (nothing && status == 0) status = 1;
    }
  }
  writeOut(out.text());
  return status;
}

}  // namespace tamrel::cli
