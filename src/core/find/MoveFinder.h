// Where the missing files of a project went: for each directory of the project with missing
// files, the indexed directories that hold them, families (roads.shp, roads.shx, roads.dbf)
// counted whole, and a proposal only where everything found is found together in one place.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "find/FileIndex.h"
#include "workspace/Workspace.h"

namespace tamrel {

// A directory node of the tree whose files are missing, with their names (Windows-1251).
struct MissingDirectory {
  std::string directory;  // the node's text, as the replacement's old path
  std::vector<std::string> files;
};

// The directory nodes with missing files, in tree order, as the tree marks them.
std::vector<MissingDirectory> missingDirectories(Workspace& ws);

struct MoveCandidate {
  std::string directory;  // as FileIndex::directory gives it
  int found = 0;          // missing files there, counting only families that are there whole
  int present = 0;        // missing files there at all
};

enum class MoveKind {
  Proposed,   // one place holds everything that was found: candidates[0]
  Ambiguous,  // several places, or families split between places: the user chooses
  NotFound,   // none of the files is anywhere in the index
};

struct MoveProposal {
  std::string oldDirectory;
  int missing = 0;  // distinct missing names
  MoveKind kind = MoveKind::NotFound;
  std::vector<MoveCandidate> candidates;  // the best first, at most kMaxCandidates
  int places = 0;                         // directories holding any of the files
};

// Files with common names (roads.shp in every county's folder) can be in thousands of places;
// a person chooses among the best few.
inline constexpr int kMaxCandidates = 16;

// Stops early, with the proposals made so far, when cancel is set.
std::vector<MoveProposal> proposeMoves(const FileIndex& index, const std::vector<MissingDirectory>& missing,
                                       const std::atomic<bool>* cancel = nullptr);

// One directory replacement to make: the old directory as a node text, the new directory.
struct DirectoryMove {
  std::string oldDirectory;
  std::string newDirectory;
};

// The proposals that are unambiguous, as replacements.
std::vector<DirectoryMove> unambiguousMoves(const std::vector<MoveProposal>& proposals);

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
