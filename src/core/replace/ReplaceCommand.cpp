// The replace command (CmdChangePath): rewrites the paths of the table entries that the
// selected node and the scope check boxes name, marks them changed, hands the data files to
// CopyFiles, and rebuilds the tree from the re-sorted table.
#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "project/PathTable.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathCharacters.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {

// The entry index that a file node's key carries ("f 12"); -1 when it carries none.
int entryIndexOf(const TreeNode& node, const PathTable& paths) {
  if (node.key.size() < 2) return -1;
  const char* first = node.key.data() + 1;
  const char* last = node.key.data() + node.key.size();
  while (first < last && *first == ' ') ++first;
  int index = -1;
  auto [ptr, ec] = std::from_chars(first, last, index);
  if (ec != std::errc() || ptr != last || index < 0 || index >= static_cast<int>(paths.size())) return -1;
  return index;
}

// The file name part: after the last separator.
std::size_t fileNameStart(std::string_view path) {
  const std::size_t sep = lastSeparatorAt(path);
  return sep == std::string_view::npos ? 0 : sep + 1;
}

// Everything before the first "." of the file name part; the whole path without one.
std::string baseOfPath(std::string_view path) {
  const std::size_t start = fileNameStart(path);
  const std::size_t dot = path.find('.', start);
  return std::string(dot == std::string_view::npos ? path : path.substr(0, dot));
}

// The text after the first "." of the file name part; empty without one.
std::string extensionOfPath(std::string_view path) {
  const std::size_t start = fileNameStart(path);
  const std::size_t dot = path.find('.', start);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

// The base name of a file node's text: before its first ".".
std::string_view baseOfName(std::string_view name) {
  const std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

// Every entry from `first` on whose path equals the first one's (as it was), ignoring case.
// Each new path is built in buffer and copied over the old one, which mostly has the room.
// Returns how many of them now read differently.
int replaceRun(PathTable& paths, int first, const std::string& oldText, const std::string& newText,
               std::string& buffer, const CodePage& codePage) {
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
      std::replace(buffer.begin(), buffer.end(), '\\', '/');
      // The writer turns every backslash of a Path: line into a slash anyway, so only a
      // difference in anything else is a change of the project's text.
      if (!std::equal(buffer.begin(), buffer.end(), e.path.begin(), e.path.end(),
                      [](char a, char b) { return a == b || (a == '/' && b == '\\'); }))
        ++changed;
      e.path.assign(buffer);
    } catch (const Failure&) {
      // A path that the replacement would take past the length limit keeps its text.
    }
    e.changed = true;
  }
  return changed;
}

}  // namespace

bool Workspace::replaceInDirectory(int d, const std::string& oldPath, const std::string& newPath, std::string& buffer) {
  bool visited = false;
  std::vector<std::string> baseNames;
  std::string lastP;
  for (int f = tree.firstChild(d); f; f = tree.nextSibling(f)) {
    const int index = entryIndexOf(tree.node(f), paths);
    if (index < 0) continue;
    // The names of the files to copy are gathered only when files are copied: for the
    // whole project without copying this is most of the command's string work.
    if (controls.ChkCopyFile) {
      // The path as it was, before its replacement; assigned into one buffer, not copied anew.
      lastP.assign(paths[static_cast<std::size_t>(index)].path);
      std::string name = FlName(lastP);
      // Each name once, ignoring case: the table is sorted ignoring case, yet zones.old.dbf
      // stands between zones.dbf and zones.shp, and one family is copied once.
      if (std::none_of(baseNames.begin(), baseNames.end(),
                       [&](const std::string& b) { return equalsIgnoreCase(b, name, codePage()); }))
        baseNames.push_back(std::move(name));
    }
    lastReport.changedEntries += replaceRun(paths, index, oldPath, newPath, buffer, codePage());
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
  for (const std::string& n : baseNames) CopyFiles(dir + n + ".*", newDir + n + ".*", true);
  return visited;
}

void Workspace::changeDirectories(const std::vector<std::pair<int, std::string>>& nodesAndNewPaths) {
  m_platform.fileSystem.newCommand();
  lastReport = {};
  bool visited = false;
  std::string buffer;
  // The tree stays as it was until the end, so that every node still names its own entries
  // however the moves before it changed other paths.
  for (const auto& [node, newPath] : nodesAndNewPaths) {
    if (node < 1 || node > tree.count() || tree.node(node).key.empty() || tree.node(node).key[0] != 'd') continue;
    const std::string oldPath = tree.node(node).text;
    if (oldPath.empty()) continue;
    visited |= replaceInDirectory(node, oldPath, newPath, buffer);
  }
  if (!visited) return;
  aSort(paths, 0, true, codePage(), m_platform.prompter);
  FillTree();
  finishReplacement();
}

void Workspace::changePath() {
  m_platform.fileSystem.newCommand();
  lastReport = {};
  const int sel = tree.selected;
  const char kind = sel >= 1 && sel <= tree.count() && !tree.node(sel).key.empty()
                        ? static_cast<char>(codePage().upper(tree.node(sel).key.substr(0, 1))[0])
                        : '\0';
  if (kind == 'R') return;
  if (kind != 'D' && kind != 'F') {
    ask(Message(MessageId::BadNode), Buttons::Ok, Icon::None);
    return;
  }
  // The copying of this one replacement: one answer to "Создать?", one Abort for all of it.
  m_copySession.emplace();
  struct EndSession {
    std::optional<CopySession>& session;
    ~EndSession() { session.reset(); }
  } endSession{m_copySession};
  const std::string oldPath = controls.TxtOldPath;
  const std::string newPath = controls.TxtNewPath;
  // A path goes into the project between quotes on a line of its own: a quote or a line
  // break in it would cut the line and make the entries vanish or new objects appear.
  for (const auto& [text, what] : {std::pair{&oldPath, MessageId::FieldOldPath}, std::pair{&newPath, MessageId::FieldNewPath}}) {
    const std::string bad = forbiddenPathCharacter(*text);
    if (bad.empty()) continue;
    ask(Message(MessageId::PathHasForbiddenCharacter).part(Message(what)).text(bad), Buttons::Ok, Icon::Exclamation);
    return;
  }
  // Nothing to search for: replacing would change no text, so nothing is marked or copied.
  if (oldPath.empty()) return;

  bool visited = false;
  if (kind == 'D') {
    // The directory nodes to walk, in tree order: the selected one, or every one with files.
    std::vector<int> directories;
    if (controls.ChkAllProj) {
      const int root = tree.node(sel).parent ? tree.node(sel).parent : sel;
      for (int d = tree.firstChild(root); d; d = tree.nextSibling(d))
        if (tree.firstChild(d)) directories.push_back(d);
    } else if (tree.firstChild(sel)) {
      directories.push_back(sel);
    }
    std::string buffer;
    for (int d : directories) visited |= replaceInDirectory(d, oldPath, newPath, buffer);
  } else {
    const TreeNode& node = tree.node(sel);
    std::vector<int> range{sel};
    if (controls.ChkAllNames) {
      const std::string_view base = baseOfName(node.text);
      int start = sel;
      for (int p = tree.previousSibling(start); p && equalsIgnoreCase(baseOfName(tree.node(p).text), base, codePage());
           p = tree.previousSibling(p))
        start = p;
      int end = sel;
      for (int n = tree.nextSibling(sel); n; n = tree.nextSibling(n))
        if (equalsIgnoreCase(baseOfName(tree.node(n).text), base, codePage())) end = n;
      range.clear();
      for (int n = start; n; n = tree.nextSibling(n)) {
        range.push_back(n);
        if (n == end) break;
      }
    }
    const std::string oldBase = baseOfPath(oldPath);
    const std::string newBase = baseOfPath(newPath);
    // A new path without a file name would turn every entry into a bare extension or glue
    // the extension onto a directory: such a replacement is not made.
    if (fileNameStart(oldBase) >= oldBase.size() || fileNameStart(newBase) >= newBase.size()) return;
    bool first = true;
    std::string buffer;
    for (int n : range) {
      const int index = entryIndexOf(tree.node(n), paths);
      if (index < 0) continue;
      const std::string p = paths[static_cast<std::size_t>(index)].path;
      const std::string x = extensionOfPath(p);
      const std::string oldText = x.empty() ? oldBase : oldBase + "." + x;
      const std::string newText = x.empty() ? newBase : newBase + "." + x;
      if (first) {
        first = false;
        try {
          CopyFiles(p, StrTran(oldText, p, newText, codePage()), true);
        } catch (const Failure&) {
          // The new name would be too long to build: there is nothing to copy to.
        }
      }
      lastReport.changedEntries += replaceRun(paths, index, oldText, newText, buffer, codePage());
      visited = true;
    }
  }
  if (!visited) return;
  aSort(paths, 0, true, codePage(), m_platform.prompter);
  FillTree();
  finishReplacement();
  // The paths have changed whatever the copying did; what it left behind is said once.
  if (lastReport.notCopiedFiles > 0)
    ask(Message(MessageId::FilesNotCopied, MessageId::TitleCopyFiles).number(lastReport.notCopiedFiles), Buttons::Ok,
        Icon::Exclamation);
}

}  // namespace tamrel
