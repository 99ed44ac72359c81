// SPDX-License-Identifier: GPL-3.0-or-later
#include "find/FoundPlaces.h"

#include <algorithm>
#include <numeric>

#include "text/PathRules.h"
#include "text/PathText.h"

namespace tamrel {

namespace {

// Ranks the places where a missing directory may now be and words the new path to suit the
// project. nearness splits both paths into components and measures their likeness, likeliestFirst
// sorts candidates by files found and then by that measure, and portableMoves shortens found paths
// inside the project's directory. componentsOf drops empty parts, and its views point into the
// given text, which must outlive them.
std::vector<std::string_view> componentsOf(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t sep = path.find_first_of("/\\", from);
    if (sep == std::string_view::npos) sep = path.size();
    if (sep > from) parts.push_back(path.substr(from, sep - from));
    from = sep + 1;
  }
  return parts;
}

// Joined without adding a separator, so projectHome must bring its closing "/".
std::string absoluteOld(std::string_view oldDirectory, std::string_view projectHome) {
  const std::string old = slashes(oldDirectory);
  return isAbsolutePath(old) ? old : std::string(projectHome) + old;
}

}  // namespace

Nearness nearness(std::string_view oldDirectory, std::string_view place, std::string_view projectHome) {
  // Kept in a variable because the components in old are views into it.
  const std::string absolute = absoluteOld(oldDirectory, projectHome);
  const std::vector<std::string_view> old = componentsOf(absolute);
  const std::vector<std::string_view> there = componentsOf(place);
  Nearness n;
  while (n.leading < old.size() && n.leading < there.size() && old[n.leading] == there[n.leading]) ++n.leading;
  // The bounds keep a component from being counted at both ends. "/p/a/maps" against "/p/b/maps"
  // gives leading 1, trailing 1 and steps 2 + 2 = 4.
  while (n.trailing < old.size() - n.leading && n.trailing < there.size() - n.leading &&
         old[old.size() - 1 - n.trailing] == there[there.size() - 1 - n.trailing])
    ++n.trailing;
  n.steps = (old.size() - n.leading) + (there.size() - n.leading);
  return n;
}

std::vector<MoveCandidate> likeliestFirst(std::vector<MoveCandidate> candidates, std::string_view oldDirectory,
                                          std::string_view projectHome) {
  std::vector<Nearness> near(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) near[i] = nearness(oldDirectory, candidates[i].directory, projectHome);
  std::vector<std::size_t> order(candidates.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorts indexes, not candidates, so that near still matches them by position; the stable sort
  // keeps the given order among equals.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (candidates[a].found != candidates[b].found) return candidates[a].found > candidates[b].found;
    return near[a].nearerThan(near[b]);
  });
  std::vector<MoveCandidate> ordered;
  ordered.reserve(candidates.size());
  for (std::size_t i : order) ordered.push_back(std::move(candidates[i]));
  return ordered;
}

std::string portableNewDirectory(std::string_view oldDirectory, const std::string& foundDirectory,
                                 std::string_view projectHome) {
  // Leaving on an empty projectHome also makes home.back() below valid.
  if (isAbsolutePath(slashes(oldDirectory)) || projectHome.empty()) return foundDirectory;
  const std::string home = slashes(projectHome);
  if (home.back() != '/' || foundDirectory.size() <= home.size() || foundDirectory.compare(0, home.size(), home) != 0)
    return foundDirectory;
  // With home "/p/", "/p/maps/" becomes "maps/"; "/p/" itself was returned whole above, since
  // nothing would remain of it.
  return foundDirectory.substr(home.size());
}

std::vector<DirectoryMove> portableMoves(std::vector<DirectoryMove> moves, std::string_view projectHome) {
  for (DirectoryMove& m : moves) m.newDirectory = portableNewDirectory(m.oldDirectory, m.newDirectory, projectHome);
  return moves;
}

}  // namespace tamrel
