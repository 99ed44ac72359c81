// The replace command (CmdChangePath and its request): rewrites the paths of the table entries that the
// selected node and the scope check boxes name, marks them changed, hands the data files to
// CopyFiles, and rebuilds the tree from the re-sorted table.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "project/PathTable.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathCharacters.h"
#include "text/PathRules.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {

// Every entry from `first` on whose path equals the first one's (as it was), ignoring case.
// Each new path is built in buffer and copied over the old one, which mostly has the room.
// Returns how many of them now read differently. An entry whose text stays is not touched
// yet: its place goes into `unchanged`, to be marked (and its backslashes turned) only when
// the command changes some text at all (markVisited).
int replaceRun(PathTable& paths, int first, const std::string& oldText, const std::string& newText,
               std::string& buffer, const CodePage& codePage, std::vector<VisitedEntry>& unchanged) {
  // The run is measured before anything in it changes, so the first path needs no copy.
  const std::size_t begin = static_cast<std::size_t>(first);
  std::size_t end = begin + 1;
  while (end < paths.size() && equalsIgnoreCase(paths[end].path, paths[begin].path, codePage)) ++end;
  int changed = 0;
  for (std::size_t j = begin; j < end; ++j) {
    PathEntry& e = paths[j];
    try {
      buffer.clear();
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

}  // namespace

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
    lastReport.changedEntries += replaceRun(paths, index, oldPath, newPath, buffer, codePage(), m_visitedUnchanged);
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

bool Workspace::replaceEntries(const ReplaceRequest& request) {
  const std::string& oldPath = request.oldPath;
  const std::string& newPath = request.newPath;
  const int sel = request.node;
  bool visited = false;
  std::string buffer;
  if (request.scope == ReplaceScope::Directory || request.scope == ReplaceScope::WholeProject) {
    // The directory nodes to walk, in tree order: the selected one, or every one with files.
    std::vector<int> directories;
    if (request.scope == ReplaceScope::WholeProject) {
      const int root = tree.node(sel).parent ? tree.node(sel).parent : sel;
      for (int d = tree.firstChild(root); d; d = tree.nextSibling(d))
        if (tree.firstChild(d)) directories.push_back(d);
    } else if (tree.firstChild(sel)) {
      directories.push_back(sel);
    }
    for (int d : directories) visited |= replaceInDirectory(d, oldPath, newPath, request.copy, buffer);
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

void Workspace::changeDirectories(const std::vector<std::pair<int, std::string>>& nodesAndNewPaths,
                                  const CopyOptions& copy) {
  m_platform.fileSystem.newCommand();
  lastReport = {};
  // The new paths come from a mapping file or from directory names found on disk: a quote
  // or a line break in one would cut its Path: line (another control character, a TAB in a
  // directory's name, stays inside the quotes and is taken as found).
  for (const auto& [node, newPath] : nodesAndNewPaths) {
    const std::size_t cut = newPath.find_first_of("\"\r\n");
    if (cut == std::string::npos) continue;
    if (auto bad = forbiddenPathCharacter(std::string_view(newPath).substr(cut, 1))) {
      ask(Message(MessageId::PathHasForbiddenCharacter).part(Message(MessageId::FieldNewPath)).part(std::move(*bad)),
          Buttons::Ok, Icon::Exclamation);
      return;
    }
  }
  bool visited = false;
  // The tree stays as it was until the end, so that every node still names its own entries
  // however the moves before it changed other paths.
  for (const auto& [node, newPath] : nodesAndNewPaths) {
    if (node < 1 || node > tree.count() || nodeKindExact(tree.node(node).key) != NodeKind::Directory) continue;
    const ReplaceRequest request{ReplaceScope::Directory, node, tree.node(node).text, newPath, copy};
    if (request.oldPath.empty()) continue;
    visited |= replaceEntries(request);
  }
  markVisited();
  if (!visited) return recordNothingChanged();
  aSort(paths, 0, true, codePage(), m_platform.prompter);
  FillTree();
  finishReplacement();
}

void Workspace::changePath() {
  ReplaceRequest request;
  request.node = tree.selected;
  const bool fileNode = request.node >= 1 && request.node <= tree.count() &&
                        nodeKindOf(tree.node(request.node).key) == NodeKind::File;
  if (fileNode)
    request.scope = controls.ChkAllNames ? ReplaceScope::FileWithSameNames : ReplaceScope::File;
  else
    request.scope = controls.ChkAllProj ? ReplaceScope::WholeProject : ReplaceScope::Directory;
  request.oldPath = controls.TxtOldPath;
  request.newPath = controls.TxtNewPath;
  request.copy = {controls.ChkCopyFile, controls.ChkOverwrite};
  replace(request);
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
  m_copySession.emplace();
  struct EndSession {
    std::optional<CopySession>& session;
    Progress& progress;
    ~EndSession() {
      if (session->progressShown) progress.finishCopy();
      session.reset();
    }
  } endSession{m_copySession, m_platform.progress};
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

  const bool visited = replaceEntries(request);
  markVisited();
  if (!visited) return recordNothingChanged();
  aSort(paths, 0, true, codePage(), m_platform.prompter);
  FillTree();
  finishReplacement();
  // The paths have changed whatever the copying did; what it left behind is said once.
  if (lastReport.notCopiedFiles > 0)
    ask(Message(MessageId::FilesNotCopied, MessageId::TitleCopyFiles).number(lastReport.notCopiedFiles), Buttons::Ok,
        Icon::Exclamation);
}

}  // namespace tamrel
