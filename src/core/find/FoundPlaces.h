// SPDX-License-Identifier: GPL-3.0-or-later
// How the places where a project's missing files were found are offered and written: the
// likeliest first (most files found, then nearest to where they were), and a found folder
// inside the project's directory kept relative for a project whose paths were relative, so
// that a portable project stays portable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "find/MoveFinder.h"

namespace tamrel {

// How near a place is to an old directory: the directories they share from the root (the
// same disk, the same project tree), then the names they share at their ends (a folder
// moved whole keeps them), then the fewest steps up and down the tree between them.
struct Nearness {
  std::size_t leading = 0, trailing = 0, steps = 0;
  bool nearerThan(const Nearness& o) const {
    if (leading != o.leading) return leading > o.leading;
    if (trailing != o.trailing) return trailing > o.trailing;
    return steps < o.steps;
  }
};
// The old directory as the finder compares with it: absolute where `projectHome` (absolute,
// closing "/") makes a relative one absolute, "/" or "\" separated.
Nearness nearness(std::string_view oldDirectory, std::string_view place, std::string_view projectHome = {});

// The candidates in the order a person should meet them: the most files found first, then
// the nearest to the old directory (the most directories shared from the root, then the
// most names shared at the end, then the fewest steps through the tree between them), then
// as the finder gave them. `projectHome` is absolute, with a closing "/"; a
// relative old directory lies inside it.
std::vector<MoveCandidate> likeliestFirst(std::vector<MoveCandidate> candidates, std::string_view oldDirectory,
                                          std::string_view projectHome);

// The new directory that a move writes: the found one (absolute, closing "/"), or, when the
// old directory was relative and the found one lies inside `projectHome` (absolute, closing
// "/"), its part below that.
std::string portableNewDirectory(std::string_view oldDirectory, const std::string& foundDirectory,
                                 std::string_view projectHome);

// The same for every move of a list.
std::vector<DirectoryMove> portableMoves(std::vector<DirectoryMove> moves, std::string_view projectHome);

}  // namespace tamrel
