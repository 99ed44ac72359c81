// SPDX-License-Identifier: GPL-3.0-or-later
// The replace command (CmdChangePath and its request): rewrites the paths of the table entries that the
// selected node and the scope check boxes name, marks them changed, hands the data files to
// CopyFiles, and rebuilds the tree from the re-sorted table.
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "project/PathKind.h"
#include "project/PathTable.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathCharacters.h"
#include "text/PathRules.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {

bool endsWithSeparator(std::string_view text);
std::string replacedBare(const std::string& path, const std::string& oldText, const std::string& newText,
                         const CodePage& codePage);

// Every entry from `first` on whose path equals the first one's (as it was), ignoring case.
// Each new path is built in buffer and copied over the old one, which mostly has the room.
// Returns how many of them now read differently. An entry whose text stays is not touched
// yet: its place goes into `unchanged`, to be marked (and its backslashes turned) only when
// the command changes some text at all (markVisited).
int replaceRun(PathTable& paths, int first, const std::string& oldText, const std::string& newText,
               std::string& buffer, const CodePage& codePage, std::vector<VisitedEntry>& unchanged,
               bool directoryReplacement = false) {
  // The run is measured before anything in it changes, so the first path needs no copy.
  const std::size_t begin = static_cast<std::size_t>(first);
  std::size_t end = begin + 1;
  while (end < paths.size() && equalsIgnoreCase(paths[end].path, paths[begin].path, codePage)) ++end;
  int changed = 0;
  for (std::size_t j = begin; j < end; ++j) {
    PathEntry& e = paths[j];
    try {
      buffer.clear();
      if (directoryReplacement && !endsWithSeparator(e.path) && endsWithSeparator(oldText))
        buffer = replacedBare(e.path, oldText, newText, codePage);
      else
        appendStrTran(buffer, oldText, e.path, newText, codePage);
      toSlashes(buffer);
      // The writer turns every backslash of a Path: line into a slash anyway, so only a
      // difference in anything else is a change of the project's text.
      if (std::equal(buffer.begin(), buffer.end(), e.path.begin(), e.path.end(),
                     [](char a, char b) { return a == b || (a == '/' && b == '\\'); })) {
        unchanged.push_back({j, true});
        continue;
      }
      ++changed;
      e.path.assign(buffer);
      e.changed = true;
    } catch (const Failure&) {
      // A path that the replacement would take past the length limit keeps its text.
      unchanged.push_back({j, false});
    }
  }
  return changed;
}

bool endsWithSeparator(std::string_view text) { return !text.empty() && (text.back() == '/' || text.back() == '\\'); }

// An entry that names a directory without its closing separator ("…/projects/editor", a work
// directory) moves with that directory: the replacement is made on the path with the
// separator and the separator taken off again, so the entry keeps its form.
std::string replacedBare(const std::string& path, const std::string& oldText, const std::string& newText,
                         const CodePage& codePage) {
  std::string result = StrTran(oldText, path + '/', newText, codePage);
  toSlashes(result);
  if (endsWithSeparator(result)) result.pop_back();
  return result;
}

// One entry's new path under a directory replacement: a path ending in a separator as any
// other, one without it also where the directory with its separator is the old text.
std::string replacedInDirectory(const std::string& path, const std::string& oldText, const std::string& newText,
                                const CodePage& codePage) {
  if (!endsWithSeparator(path) && endsWithSeparator(oldText)) return replacedBare(path, oldText, newText, codePage);
  std::string result = StrTran(oldText, path, newText, codePage);
  toSlashes(result);
  // A directory written without its separator ("$HOME") keeps that form under a new path
  // that has one.
  if (!endsWithSeparator(path) && endsWithSeparator(result) && lastSeparatorAt(path) == std::string::npos)
    result.pop_back();
  return result;
}

// Sets an entry's path (marking it changed); true when its text changed apart from slashes.
// An entry whose text stays goes into `unchanged`, as in replaceRun.
bool setPath(PathEntry& e, std::size_t place, const std::string& newPath, std::vector<VisitedEntry>& unchanged) {
  const bool differs = !std::equal(newPath.begin(), newPath.end(), e.path.begin(), e.path.end(),
                                   [](char a, char b) { return a == b || (a == '/' && b == '\\'); });
  if (!differs) {
    unchanged.push_back({place, true});
    return false;
  }
  e.path = newPath;
  e.changed = true;
  return true;
}

// An entry that no file node holds (a directory, an extension) under a directory replacement,
// its new path made from `from` (its path as the command found it); marked changed, true when
// its text changed. One too long to build keeps its text.
bool replaceOutsideTree(PathTable& paths, std::size_t place, const std::string& from, const std::string& oldPath,
                        const std::string& newPath, const CodePage& codePage, std::vector<VisitedEntry>& unchanged) {
  try {
    return setPath(paths[place], place, replacedInDirectory(from, oldPath, newPath, codePage), unchanged);
  } catch (const Failure&) {
    unchanged.push_back({place, false});
    return false;
  }
}

}  // namespace

// The entries that name a directory themselves (with or without the closing separator), by
// the directory's upper-cased text with "/" and its closing separator; each with its path as
// it was when the command began.
struct DirectoryEntries {
  std::unordered_map<std::string, std::vector<std::pair<std::size_t, std::string>>> byDirectory;
  std::unordered_set<std::size_t> done;  // visited once in this command
  DirectoryEntries(const PathTable& paths, const CodePage& codePage) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const PathEntry& e = paths[i];
      if (e.empty || e.path.empty()) continue;
      std::string key = codePage.upper(slashes(e.path));
      if (key.back() != '/') key += '/';
      byDirectory[key].emplace_back(i, e.path);
    }
  }
};

int Workspace::replaceDirectoryEntries(DirectoryEntries& entries, const std::string& directory,
                                       const std::string& oldPath, const std::string& newPath) {
  std::string key = codePage().upper(slashes(directory));
  if (key.empty()) return 0;
  if (key.back() != '/') key += '/';
  auto it = entries.byDirectory.find(key);
  if (it == entries.byDirectory.end()) return 0;
  int visited = 0;
  for (const auto& [index, original] : it->second) {
    if (!entries.done.insert(index).second) continue;
    // From the path as it was: the entry's own directory decides, whatever a move of the
    // directory above made of it earlier in this command.
    if (replaceOutsideTree(paths, index, original, oldPath, newPath, codePage(), m_visitedUnchanged))
      ++lastReport.changedEntries;
    ++visited;
  }
  return visited;
}

bool Workspace::replaceInDirectory(int d, const std::string& oldPath, const std::string& newPath,
                                   const CopyOptions& copy, std::string& buffer) {
  bool visited = false;
  std::vector<std::string> baseNames;
  std::unordered_set<std::string> baseKeys;  // the names upper-cased: a directory of thousands stays linear
  std::string lastP;
  for (int f = tree.firstChild(d); f; f = tree.nextSibling(f)) {
    const int index = looseFileKeyIndex(tree.node(f).key, paths.size());
    if (index < 0) continue;
    // The names of the files to copy are gathered only when files are copied: for the
    // whole project without copying this is most of the command's string work.
    if (copy.copy) {
      // The path as it was, before its replacement; assigned into one buffer, not copied anew.
      lastP.assign(paths[static_cast<std::size_t>(index)].path);
      std::string name = FlName(lastP);
      // Each name once, ignoring case: the table is sorted ignoring case, yet zones.old.dbf
      // stands between zones.dbf and zones.shp, and one family is copied once.
      if (baseKeys.insert(codePage().upper(name)).second) baseNames.push_back(std::move(name));
    }
    lastReport.changedEntries += replaceRun(paths, index, oldPath, newPath, buffer, codePage(), m_visitedUnchanged, true);
    visited = true;
  }
  if (lastP.empty()) return visited;
  const std::string dir = DirName(lastP);
  std::string newDir;
  try {
    newDir = StrTran(oldPath, dir, newPath, codePage());
  } catch (const Failure&) {
    return visited;
  }
  for (const std::string& n : baseNames) CopyFiles(dir + n + ".*", newDir + n + ".*", true, copy);
  return visited;
}

bool Workspace::replaceEntries(const ReplaceRequest& request, std::optional<DirectoryEntries>& directoryEntries) {
  const std::string& oldPath = request.oldPath;
  const std::string& newPath = request.newPath;
  const int sel = request.node;
  bool visited = false;
  std::string buffer;
  if (request.scope == ReplaceScope::WholeProject) {
    // Every directory node with files, in tree order; then the entries that are directories
    // themselves (a work directory "C:/BASINS/data/"), which no file node holds.
    const int root = tree.node(sel).parent ? tree.node(sel).parent : sel;
    for (int d = tree.firstChild(root); d; d = tree.nextSibling(d)) {
      if (tree.firstChild(d)) {
        visited |= replaceInDirectory(d, oldPath, newPath, request.copy, buffer);
      } else if (!endsWithSeparator(tree.node(d).text)) {
        // A directory node that is an entry without any separator ("$HOME", a work directory)
        // holds no file node: its entry moves here, keeping its form. The index of such
        // entries is made only for a project that has one, off the common path.
        if (!directoryEntries) directoryEntries.emplace(paths, codePage());
        if (replaceDirectoryEntries(*directoryEntries, tree.node(d).text, oldPath, newPath) > 0) visited = true;
      }
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const PathEntry& e = paths[i];
      if (e.empty || !(endsWithSeparator(e.path) || (request.extensions && isExtensionPath(e.path, codePage()))))
        continue;
      if (replaceOutsideTree(paths, i, e.path, oldPath, newPath, codePage(), m_visitedUnchanged))
        ++lastReport.changedEntries;
      visited = true;
    }
    return visited;
  }
  if (request.scope == ReplaceScope::Directory) {
    if (tree.firstChild(sel)) visited = replaceInDirectory(sel, oldPath, newPath, request.copy, buffer);
    // The entries that name this directory itself, with its closing separator or without.
    if (!directoryEntries) directoryEntries.emplace(paths, codePage());
    if (replaceDirectoryEntries(*directoryEntries, tree.node(sel).text, oldPath, newPath) > 0) visited = true;
    if (request.extensions) {
      const std::string& dir = tree.node(sel).text;
      for (std::size_t i = 0; i < paths.size(); ++i) {
        const PathEntry& e = paths[i];
        if (e.empty || !isExtensionPath(e.path, codePage()) || !equalsIgnoreCase(slashes(DirName(e.path)), slashes(dir), codePage()))
          continue;
        if (replaceOutsideTree(paths, i, e.path, oldPath, newPath, codePage(), m_visitedUnchanged))
          ++lastReport.changedEntries;
        visited = true;
      }
    }
    return visited;
  }
  const TreeNode& node = tree.node(sel);
  std::vector<int> range{sel};
  if (request.scope == ReplaceScope::FileWithSameNames) {
    const std::string_view base = beforeFirstDot(node.text);
    int start = sel;
    for (int p = tree.previousSibling(start); p && equalsIgnoreCase(beforeFirstDot(tree.node(p).text), base, codePage());
         p = tree.previousSibling(p))
      start = p;
    int end = sel;
    for (int n = tree.nextSibling(sel); n; n = tree.nextSibling(n))
      if (equalsIgnoreCase(beforeFirstDot(tree.node(n).text), base, codePage())) end = n;
    range.clear();
    for (int n = start; n; n = tree.nextSibling(n)) {
      range.push_back(n);
      if (n == end) break;
    }
  }
  const std::string oldBase(pathBeforeFirstDotOfName(oldPath));
  const std::string newBase(pathBeforeFirstDotOfName(newPath));
  // A new path without a file name would turn every entry into a bare extension or glue
  // the extension onto a directory: such a replacement is not made.
  if (nameStart(oldBase) >= oldBase.size() || nameStart(newBase) >= newBase.size()) return false;
  bool first = true;
  for (int n : range) {
    const int index = looseFileKeyIndex(tree.node(n).key, paths.size());
    if (index < 0) continue;
    const std::string p = paths[static_cast<std::size_t>(index)].path;
    const std::string x(pathAfterFirstDotOfName(p));
    const std::string oldText = x.empty() ? oldBase : oldBase + "." + x;
    const std::string newText = x.empty() ? newBase : newBase + "." + x;
    if (first) {
      first = false;
      try {
        CopyFiles(p, StrTran(oldText, p, newText, codePage()), true, request.copy);
      } catch (const Failure&) {
        // The new name would be too long to build: there is nothing to copy to.
      }
    }
    lastReport.changedEntries += replaceRun(paths, index, oldText, newText, buffer, codePage(), m_visitedUnchanged);
    visited = true;
  }
  return visited;
}

namespace {

// The copying of one command, from its start to its end however it ends: its progress, if it
// showed any, is finished with it.
struct CopySessionScope {
  std::optional<CopySession>& session;
  Progress& progress;
  CopySessionScope(std::optional<CopySession>& s, Progress& p) : session(s), progress(p) { session.emplace(); }
  ~CopySessionScope() {
    if (session->progressShown) progress.finishCopy();
    session.reset();
  }
  CopySessionScope(const CopySessionScope&) = delete;
  CopySessionScope& operator=(const CopySessionScope&) = delete;
};

}  // namespace

bool Workspace::markVisited() {
  std::vector<VisitedEntry> visited = std::move(m_visitedUnchanged);
  m_visitedUnchanged.clear();
  // A replacement that changed no text changes nothing a save would write: its marks (and
  // the backslashes they would turn) are not set, so that it is no edit of the project.
  if (lastReport.changedEntries == 0) return false;
  for (const VisitedEntry& v : visited) {
    PathEntry& e = paths[v.place];
    if (v.turnSlashes) toSlashes(e.path);
    e.changed = true;
  }
  return true;
}

bool Workspace::refusedNewPath(const std::string& newPath) {
  // The new paths come from a mapping file or from directory names found on disk: a quote
  // or a line break in one would cut its Path: line (another control character, a TAB in a
  // directory's name, stays inside the quotes and is taken as found).
  const std::size_t cut = newPath.find_first_of("\"\r\n");
  if (cut == std::string::npos) return false;
  auto bad = forbiddenPathCharacter(std::string_view(newPath).substr(cut, 1));
  if (!bad) return false;
  ask(Message(MessageId::PathHasForbiddenCharacter).part(Message(MessageId::FieldNewPath)).part(std::move(*bad)),
      Buttons::Ok, Icon::Exclamation);
  return true;
}

void Workspace::changeDirectories(const std::vector<std::pair<int, std::string>>& nodesAndNewPaths,
                                  const CopyOptions& copy) {
  m_platform.fileSystem.newCommand();
  lastReport = {};
  for (const auto& [node, newPath] : nodesAndNewPaths)
    if (refusedNewPath(newPath)) return;
  bool visited = false;
  std::optional<DirectoryEntries> directoryEntries;
  // The tree stays as it was until the end, so that every node still names its own entries
  // however the moves before it changed other paths.
  for (const auto& [node, newPath] : nodesAndNewPaths) {
    if (node < 1 || node > tree.count() || nodeKindExact(tree.node(node).key) != NodeKind::Directory) continue;
    const ReplaceRequest request{ReplaceScope::Directory, node, tree.node(node).text, newPath, copy};
    if (request.oldPath.empty()) continue;
    visited |= replaceEntries(request, directoryEntries);
  }
  markVisited();
  if (!visited) return recordNothingChanged();
  aSort(paths, 0, true, codePage(), m_platform.prompter);
  FillTree();
  finishReplacement();
}

void Workspace::replaceEntryPaths(const std::vector<std::pair<std::size_t, std::string>>& newPaths,
                                  const CopyOptions& copy) {
  m_platform.fileSystem.newCommand();
  lastReport = {};
  for (const auto& [index, newPath] : newPaths)
    if (refusedNewPath(newPath)) return;
  if (newPaths.empty()) return;
  CopySessionScope session(m_copySession, m_platform.progress);
  std::unordered_set<std::string> families;  // old directory and stem, upper-cased: copied once
  for (const auto& [index, newPath] : newPaths) {
    if (index >= paths.size()) continue;
    PathEntry& e = paths[index];
    const std::string oldPath = e.path;
    if (!setPath(e, index, newPath, m_visitedUnchanged)) continue;
    ++lastReport.changedEntries;
    if (!copy.copy || endsWithSeparator(oldPath)) continue;
    const std::string family = codePage().upper(slashes(DirName(oldPath)) + FlName(oldPath));
    if (families.insert(family).second) CopyFiles(oldPath, newPath, true, copy);
  }
  if (!markVisited()) return recordNothingChanged();
  endReplacement();
}

void Workspace::endReplacement() {
  aSort(paths, 0, true, codePage(), m_platform.prompter);
  FillTree();
  finishReplacement();
  // The paths have changed whatever the copying did; what it left behind is said once.
  if (lastReport.notCopiedFiles > 0)
    ask(Message(MessageId::FilesNotCopied, MessageId::TitleCopyFiles).number(lastReport.notCopiedFiles), Buttons::Ok,
        Icon::Exclamation);
}

void Workspace::replace(const ReplaceRequest& request) {
  m_platform.fileSystem.newCommand();
  lastReport = {};
  const int sel = request.node;
  const NodeKind kind = sel >= 1 && sel <= tree.count() ? nodeKindOf(tree.node(sel).key) : NodeKind::None;
  if (kind == NodeKind::Root) return;
  const bool directoryScope = request.scope == ReplaceScope::Directory || request.scope == ReplaceScope::WholeProject;
  if (kind != (directoryScope ? NodeKind::Directory : NodeKind::File)) {
    ask(Message(MessageId::BadNode), Buttons::Ok, Icon::None);
    return;
  }
  // The copying of this one replacement: one answer to "Создать?", one Abort for all of it.
  CopySessionScope session(m_copySession, m_platform.progress);
  const std::string& oldPath = request.oldPath;
  const std::string& newPath = request.newPath;
  // A path goes into the project between quotes on a line of its own: a quote or a line
  // break in it would cut the line and make the entries vanish or new objects appear.
  for (const auto& [text, what] : {std::pair{&oldPath, MessageId::FieldOldPath}, std::pair{&newPath, MessageId::FieldNewPath}}) {
    auto bad = forbiddenPathCharacter(*text);
    if (!bad) continue;
    ask(Message(MessageId::PathHasForbiddenCharacter).part(Message(what)).part(std::move(*bad)), Buttons::Ok,
        Icon::Exclamation);
    return;
  }
  // Nothing to search for: replacing would change no text, so nothing is marked or copied.
  if (oldPath.empty()) return recordNothingChanged();

  std::optional<DirectoryEntries> directoryEntries;
  const bool visited = replaceEntries(request, directoryEntries);
  markVisited();
  if (!visited) return recordNothingChanged();
  endReplacement();
}

}  // namespace tamrel
