// SPDX-License-Identifier: GPL-3.0-or-later
#include "find/MoveFinder.h"

#include "find/FoundPlaces.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "project/PathKind.h"
#include "replace/ApplyMapping.h"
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

void proposeDirectoryEntryMoves(const FileIndex& index, const std::vector<MissingDirectoryEntry>& entries,
                                std::vector<MoveProposal>& proposals) {
  const CodePage& cp = index.codePage();
  std::set<std::string> proposed;
  for (const MoveProposal& p : proposals) proposed.insert(cp.upper(slashes(p.oldDirectory)));
  for (const MissingDirectoryEntry& e : entries) {
    if (proposed.count(cp.upper(e.directory))) continue;
    MoveProposal proposal;
    proposal.oldDirectory = e.directory;
    proposal.missing = 1;
    if (const std::vector<int>* places = index.directoriesNamed(cp.upper(e.name))) {
      proposal.places = static_cast<int>(places->size());
      for (std::size_t k = 0; k < places->size() && k < static_cast<std::size_t>(kMaxCandidates); ++k)
        proposal.candidates.push_back({index.directory((*places)[k]), 1, 1});
      proposal.kind = places->size() == 1 ? MoveKind::Proposed : MoveKind::Ambiguous;
    }
    proposals.push_back(std::move(proposal));
  }
}

bool pathFound(FileSystem& fs, const std::string& path, const std::string& homeDir, const PathVariables& variables,
               const std::vector<Share>& shares) {
  const LookedUpPath at = lookupPath(path, homeDir, variables, fs.codePage());
  if (at.variableUnset()) return false;
  auto found = [&](const std::string& lookup) {
    try {
      if (!lookup.empty() && (lookup.back() == '/' || lookup.back() == '\\')) return fs.directoryExists(lookup);
      const std::size_t sep = lastSeparatorAt(lookup);
      const bool dotless = lookup.find('.', sep == std::string::npos ? 0 : sep + 1) == std::string::npos;
      return fs.findsAny(lookup, dotless);
    } catch (const Failure&) {
      return false;
    }
  };
  if (found(at.path)) return true;
  const auto other = otherSpelling(at.path, shares, fs.codePage());
  return other && found(*other);
}

std::vector<std::vector<std::string>> checkRules(const std::vector<MappingRule>& rules,
                                                 const std::vector<ProjectPaths>& projects, FileSystem& fs,
                                                 const PathVariables& variables, bool extensions,
                                                 const FileIndex* index, const std::vector<Share>& shares) {
  const CodePage& cp = fs.codePage();
  // A file with a dot in its name (a data file) in an indexed directory is answered by the
  // index; anything else (a directory entry, a name without a dot) by the disk.
  auto foundAt = [&](const std::string& path, const std::string& homeDir) {
    if (index && isAbsolutePath(path) && leadingVariable(path).empty()) {
      const std::string upper = cp.upper(slashes(path));
      const std::size_t sep = upper.rfind('/');
      if (sep != std::string::npos && upper.find('.', sep + 1) != std::string::npos) {
        bool found = false;
        if (index->knows(std::string_view(upper).substr(0, sep + 1), std::string_view(upper).substr(sep + 1), found) &&
            (found || shares.empty()))
          return found;
      }
    }
    return pathFound(fs, path, homeDir, variables, shares);
  };
  std::vector<std::vector<std::string>> broken(rules.size());
  std::vector<char> kept(rules.size(), 1);
  std::map<std::string, bool> found;  // new path (with the project's directory) -> found
  for (;;) {
    std::vector<MappingRule> active;
    std::vector<std::size_t> of;
    for (std::size_t i = 0; i < rules.size(); ++i)
      if (kept[i]) active.push_back(rules[i]), of.push_back(i);
    const RuleSet ruleSet(active, cp);
    bool dropped = false;
    for (const ProjectPaths& project : projects) {
      for (const std::string& path : project.paths) {
        if (!extensions && isExtensionPath(path, cp)) continue;
        const RuleResult r = ruleSet.apply(path, RuleMatch::Anywhere);
        if (r.rule < 0 || r.path == slashes(path)) continue;
        const std::string key = project.homeDir + '\0' + r.path;
        auto it = found.find(key);
        if (it == found.end()) it = found.emplace(key, foundAt(r.path, project.homeDir)).first;
        if (it->second) continue;
        const std::size_t rule = of[static_cast<std::size_t>(r.rule)];
        broken[rule].push_back(path + " -> " + r.path);
        if (kept[rule]) kept[rule] = 0, dropped = true;
      }
    }
    if (!dropped) break;
    // A rule dropped: the entries it took may fall to a shorter rule, which is checked again.
    for (std::size_t i = 0; i < rules.size(); ++i)
      if (kept[i]) broken[i].clear();
  }
  return broken;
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

}  // namespace tamrel
