// SPDX-License-Identifier: GPL-3.0-or-later
// The finder over the workspace: what of its project is missing, read from its tree and its
// table, and the finder's moves made as directory replacements of its tree's nodes.
#pragma once

#include <vector>

#include "find/MoveFinder.h"

namespace tamrel {

class Workspace;

// The directory nodes with missing files, in tree order, as the tree marks them.
std::vector<MissingDirectory> missingDirectories(Workspace& ws);

// The entries naming a directory that is not there, each directory once; those whose
// variable has no value are left out (where they are cannot be told).
std::vector<MissingDirectoryEntry> missingDirectoryEntries(Workspace& ws);

struct MovesApplied {
  int applied = 0;         // moves made
  int skipped = 0;         // no directory node with files for the old directory
  int changedEntries = 0;  // table entries whose path changed
};

// The moves as directory replacements of their directory nodes, as "Заменить" makes them
// (without copying: the files are there already), all in one command with one sort and one
// tree rebuild at the end. Since the tree is rebuilt only then, a move into a directory that
// another move empties takes nothing along. The check boxes are left as they were.
MovesApplied applyMoves(Workspace& ws, const std::vector<DirectoryMove>& moves);

}  // namespace tamrel
