// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/MoveCommand.h"

#include <set>
#include <string>
#include <utility>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathRules.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

// Reads from the workspace what the move finder must look for and carries its moves back.
// missingDirectories gathers absent files from the tree's nodes, missingDirectoryEntries gathers
// absent directories from the table's paths, and applyMoves hands the moves over as one batch. In
// the first two, a disk check that throws Failure counts as not missing, so a place that cannot be
// examined is not reported.
std::vector<MissingDirectory> missingDirectories(Workspace& ws) {
  std::vector<MissingDirectory> result;
  const Tree& tree = ws.tree;
  if (tree.count() < 1) return result;
  FileSystem& fs = ws.platform().fileSystem;
  for (int d = tree.firstChild(1); d; d = tree.nextSibling(d)) {
    const TreeNode& dirNode = tree.node(d);
    if (nodeKindExact(dirNode.key) != NodeKind::Directory) continue;
    MissingDirectory missing{dirNode.text, {}};
    for (int f = tree.firstChild(d); f; f = tree.nextSibling(f)) {
      const TreeNode& file = tree.node(f);
      bool absent = file.image == static_cast<int>(Image::nofile);
      const std::size_t dot = file.text.find('.');
      if (dot == std::string::npos || dot + 1 == file.text.size()) {
        // Without an extension the tree's icon does not tell: test as the tree does.
        const std::string path = dirNode.text + file.text;
        try {
          // The flag is true for a name without a dot, such as "README", and false for one that
          // ends in its only dot, such as "README.".
          absent = !fs.findsAny(ws.lookupPath(path).path, dot == std::string::npos);
        } catch (const Failure&) {
          absent = false;
        }
      }
      if (absent) missing.files.push_back(file.text);
    }
    if (!missing.files.empty()) result.push_back(std::move(missing));
  }
  return result;
}

std::vector<MissingDirectoryEntry> missingDirectoryEntries(Workspace& ws) {
  std::vector<MissingDirectoryEntry> result;
  std::set<std::string> seen;
  FileSystem& fs = ws.platform().fileSystem;
  for (const PathEntry& e : ws.paths.entries) {
    if (e.empty || e.path.empty()) continue;
    std::string dir = slashes(e.path);
    const bool closing = dir.back() == '/';
    if (!closing) {
      const std::size_t sep = dir.rfind('/');
      // A dot in the last component marks a file: "data/roads.shp" is passed over, but
      // "my.dir/roads" is kept. An entry that already ends in "/" skips this test.
      if (dir.find('.', sep == std::string::npos ? 0 : sep + 1) != std::string::npos) continue;
      dir += '/';
    }
    const LookedUpPath at = ws.lookupPath(e.path);
    if (at.variableUnset()) continue;
    try {
      if (fs.directoryExists(at.path)) continue;
    } catch (const Failure&) {
      continue;
    }
    // Upper-cased and with its closing "/", so that "Data" and "data/" are reported once.
    if (!seen.insert(ws.codePage().upper(dir)).second) continue;
    const std::size_t end = dir.size() - 1;
    // For "data/old/" end is 8 and start is 4, which gives the name "old". A lone "/" has end 0,
    // where end - 1 would wrap around.
    const std::size_t start = end == 0 ? std::string::npos : dir.rfind('/', end - 1);
    std::string name = dir.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
    if (name.empty() || name.back() == ':' || name[0] == '$') continue;  // a drive or a variable alone
    result.push_back({std::move(dir), std::move(name)});
  }
  return result;
}

MovesApplied applyMoves(Workspace& ws, const std::vector<DirectoryMove>& moves) {
  MovesApplied result;
  std::vector<std::pair<int, std::string>> batch;
  for (const DirectoryMove& m : moves) {
    const int node = ws.tree.find(directoryKey(m.oldDirectory, ws.codePage()));
    if (!node || !ws.tree.firstChild(node)) {
      ++result.skipped;
      continue;
    }
    std::string newPath = m.newDirectory;
    // The closing separator that the new-path box gives a directory.
    addClosingSlash(newPath);
    batch.emplace_back(node, std::move(newPath));
  }
  result.applied = static_cast<int>(batch.size());
  // Returning here leaves changedEntries at 0; lastReport would still describe some earlier
  // command.
  if (batch.empty()) return result;
  // The files are at the new place already: nothing is copied, whatever the box says.
  ws.changeDirectories(batch, CopyOptions{});
  result.changedEntries = ws.lastReport.changedEntries;
  return result;
}

}  // namespace tamrel
