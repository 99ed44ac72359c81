#include "find/MoveFinder.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel {

namespace {

// The family of a file name: everything before its first ".", upper-cased, so that
// roads.shp, ROADS.SHX and roads.shp.xml belong together.
std::string familyOf(const std::string& upperName) { return upperName.substr(0, upperName.find('.')); }

MoveProposal propose(const FileIndex& index, const MissingDirectory& dir) {
  MoveProposal proposal;
  proposal.oldDirectory = dir.directory;

  std::unordered_set<std::string> seen;
  std::unordered_map<std::string, int> familyIds;
  std::vector<int> familySize;
  // (directory, family) for every place where a missing name is.
  std::vector<std::pair<int, int>> hits;
  int foundAnywhere = 0;
  for (const std::string& name : dir.files) {
    std::string upper = cp1251::upper(name);
    if (!seen.insert(upper).second) continue;
    ++proposal.missing;
    auto [it, added] = familyIds.emplace(familyOf(upper), static_cast<int>(familySize.size()));
    if (added) familySize.push_back(0);
    const int family = it->second;
    ++familySize[static_cast<std::size_t>(family)];
    if (const std::vector<int>* places = index.directoriesOf(upper)) {
      ++foundAnywhere;
      for (int d : *places) hits.emplace_back(d, family);
    }
  }
  std::sort(hits.begin(), hits.end());
  for (std::size_t i = 0; i < hits.size();) {
    MoveCandidate c;
    const int d = hits[i].first;
    c.directory = index.directory(d);
    while (i < hits.size() && hits[i].first == d) {
      const int family = hits[i].second;
      int members = 0;
      for (; i < hits.size() && hits[i].first == d && hits[i].second == family; ++i) ++members;
      c.present += members;
      if (members == familySize[static_cast<std::size_t>(family)]) c.found += members;
    }
    proposal.candidates.push_back(std::move(c));
  }
  std::sort(proposal.candidates.begin(), proposal.candidates.end(), [](const MoveCandidate& a, const MoveCandidate& b) {
    return std::tie(b.found, b.present, a.directory) < std::tie(a.found, a.present, b.directory);
  });
  if (proposal.candidates.empty()) return proposal;
  const MoveCandidate& best = proposal.candidates[0];
  // Everything found must be found in the best place, and no other place may hold as much:
  // otherwise the files went to several places, or a family was split, and only the user
  // can tell which place is meant.
  const bool alone = proposal.candidates.size() == 1 || proposal.candidates[1].found < best.found;
  proposal.kind = best.found > 0 && best.found == foundAnywhere && alone ? MoveKind::Proposed : MoveKind::Ambiguous;
  return proposal;
}

}  // namespace

std::vector<MissingDirectory> missingDirectories(Workspace& ws) {
  std::vector<MissingDirectory> result;
  const Tree& tree = ws.tree;
  if (tree.count() < 1) return result;
  FileSystem& fs = ws.platform().fileSystem;
  for (int d = tree.firstChild(1); d; d = tree.nextSibling(d)) {
    const TreeNode& dirNode = tree.node(d);
    if (dirNode.key.empty() || dirNode.key[0] != 'd') continue;
    MissingDirectory missing{dirNode.text, {}};
    for (int f = tree.firstChild(d); f; f = tree.nextSibling(f)) {
      const TreeNode& file = tree.node(f);
      bool absent = file.image == static_cast<int>(Image::nofile);
      const std::size_t dot = file.text.find('.');
      if (dot == std::string::npos || dot + 1 == file.text.size()) {
        // Without an extension the tree's icon does not tell: test as the tree does.
        const std::string path = dirNode.text + file.text;
        try {
          absent = !fs.findsAny(isAbsolutePath(path) ? path : ws.project.ProjHomeDir + path, dot == std::string::npos);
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

std::vector<MoveProposal> proposeMoves(const FileIndex& index, const std::vector<MissingDirectory>& missing) {
  std::vector<MoveProposal> proposals;
  proposals.reserve(missing.size());
  for (const MissingDirectory& dir : missing) proposals.push_back(propose(index, dir));
  return proposals;
}

std::vector<DirectoryMove> unambiguousMoves(const std::vector<MoveProposal>& proposals) {
  std::vector<DirectoryMove> moves;
  for (const MoveProposal& p : proposals)
    if (p.kind == MoveKind::Proposed) moves.push_back({p.oldDirectory, p.candidates[0].directory});
  return moves;
}

MovesApplied applyMoves(Workspace& ws, const std::vector<DirectoryMove>& moves) {
  MovesApplied result;
  Controls& c = ws.controls;
  const bool allNames = c.ChkAllNames, allProj = c.ChkAllProj, copyFile = c.ChkCopyFile, overwrite = c.ChkOverwrite;
  // A move whose new directory is still another pending move's old one waits for it.
  std::vector<DirectoryMove> pending = moves;
  std::unordered_map<std::string, int> oldPending;
  for (const DirectoryMove& m : pending) ++oldPending[cp1251::upper(m.oldDirectory)];
  bool progressed = true;
  while (!pending.empty() && progressed) {
    progressed = false;
    std::vector<DirectoryMove> waiting;
    for (DirectoryMove& m : pending) {
      const std::string oldKey = cp1251::upper(m.oldDirectory);
      auto into = oldPending.find(cp1251::upper(m.newDirectory));
      if (into != oldPending.end() && into->second > 0 && cp1251::upper(m.newDirectory) != oldKey) {
        waiting.push_back(std::move(m));
        continue;
      }
      progressed = true;
      --oldPending[oldKey];
      const int node = ws.tree.find("d" + oldKey);
      if (!node || !ws.tree.firstChild(node)) {
        ++result.skipped;
        continue;
      }
      ws.nodeClick(node);
      c.ChkAllProj = false;
      c.ChkAllNames = false;
      c.ChkCopyFile = false;
      c.TxtNewPath = m.newDirectory;
      ws.newPathLostFocus();
      ws.changePath();
      ++result.applied;
      result.changedEntries += ws.lastReport.changedEntries;
    }
    pending.swap(waiting);
  }
  result.skipped += static_cast<int>(pending.size());
  c.ChkAllNames = allNames;
  c.ChkAllProj = allProj;
  c.ChkCopyFile = copyFile;
  c.ChkOverwrite = overwrite;
  return result;
}

}  // namespace tamrel
