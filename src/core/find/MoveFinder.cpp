#include "find/MoveFinder.h"

#include "find/FoundPlaces.h"

#include <algorithm>
#include <tuple>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathRules.h"
#include "text/PathText.h"

namespace tamrel {

namespace {

// Counters per indexed directory, reused from one project directory to the next so that
// the work is proportional to the places where the names are, not to the size of the index.
struct Scratch {
  std::vector<int> family, found, present;
  std::vector<int> touchedFamily, touched;
  explicit Scratch(int directories)
      : family(static_cast<std::size_t>(directories)), found(family.size()), present(family.size()) {}
};

MoveProposal propose(const FileIndex& index, const MissingDirectory& dir, Scratch& s) {
  MoveProposal proposal;
  proposal.oldDirectory = dir.directory;

  // The distinct names, grouped by family.
  std::vector<std::pair<std::string, std::string>> names;  // family, name; upper-cased
  names.reserve(dir.files.size());
  for (const std::string& name : dir.files) {
    std::string upper = index.codePage().upper(name);
    // The family: everything before the first ".", so that roads.shp, ROADS.SHX and
    // roads.shp.xml belong together.
    std::string family(beforeFirstDot(upper));
    names.emplace_back(std::move(family), std::move(upper));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  proposal.missing = static_cast<int>(names.size());

  int foundAnywhere = 0;
  for (std::size_t i = 0; i < names.size();) {
    std::size_t end = i;
    while (end < names.size() && names[end].first == names[i].first) ++end;
    const int members = static_cast<int>(end - i);
    for (; i < end; ++i) {
      const std::vector<int>* places = index.directoriesOf(names[i].second);
      if (!places) continue;
      ++foundAnywhere;
      for (int d : *places)
        if (s.family[static_cast<std::size_t>(d)]++ == 0) s.touchedFamily.push_back(d);
    }
    for (int d : s.touchedFamily) {
      const auto at = static_cast<std::size_t>(d);
      if (s.present[at] == 0) s.touched.push_back(d);
      s.present[at] += s.family[at];
      if (s.family[at] == members) s.found[at] += members;
      s.family[at] = 0;
    }
    s.touchedFamily.clear();
  }
  proposal.places = static_cast<int>(s.touched.size());
  // The best places first; among equals the nearest to the old directory, so that the few
  // kept of many are the likeliest; then the one walked first.
  std::vector<Nearness> near;
  if (s.touched.size() > kMaxCandidates) {
    near.resize(static_cast<std::size_t>(index.directoryCount()));
    for (int d : s.touched) near[static_cast<std::size_t>(d)] = nearness(dir.directory, index.directory(d));
  }
  auto better = [&](int a, int b) {
    const auto x = static_cast<std::size_t>(a), y = static_cast<std::size_t>(b);
    if (s.found[x] != s.found[y]) return s.found[x] > s.found[y];
    if (s.present[x] != s.present[y]) return s.present[x] > s.present[y];
    if (!near.empty() && (near[x].nearerThan(near[y]) || near[y].nearerThan(near[x]))) return near[x].nearerThan(near[y]);
    return a < b;
  };
  const std::size_t kept = std::min<std::size_t>(s.touched.size(), kMaxCandidates);
  std::partial_sort(s.touched.begin(), s.touched.begin() + static_cast<std::ptrdiff_t>(kept), s.touched.end(), better);
  for (std::size_t k = 0; k < kept; ++k) {
    const auto at = static_cast<std::size_t>(s.touched[k]);
    proposal.candidates.push_back({index.directory(s.touched[k]), s.found[at], s.present[at]});
  }
  for (int d : s.touched) s.found[static_cast<std::size_t>(d)] = s.present[static_cast<std::size_t>(d)] = 0;
  s.touched.clear();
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

std::vector<MoveProposal> proposeMoves(const FileIndex& index, const std::vector<MissingDirectory>& missing,
                                       const std::atomic<bool>* cancel) {
  std::vector<MoveProposal> proposals;
  proposals.reserve(missing.size());
  Scratch scratch(index.directoryCount());
  for (const MissingDirectory& dir : missing) {
    if (cancel && cancel->load(std::memory_order_relaxed)) break;
    proposals.push_back(propose(index, dir, scratch));
  }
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
  if (batch.empty()) return result;
  // The files are at the new place already: nothing is copied, whatever the box says.
  ws.changeDirectories(batch, CopyOptions{});
  result.changedEntries = ws.lastReport.changedEntries;
  return result;
}

}  // namespace tamrel
