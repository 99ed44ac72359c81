// SPDX-License-Identifier: GPL-3.0-or-later
// Where the missing files of a project went: for each directory of the project with missing
// files, the indexed directories that hold them, families (roads.shp, roads.shx, roads.dbf)
// counted whole, and a proposal only where everything found is found together in one place.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "find/FileIndex.h"
#include "project/PathLookup.h"
#include "replace/PathMapping.h"
#include "replace/Shares.h"

namespace tamrel {

// A directory node of the tree whose files are missing, with their names (Windows-1251).
struct MissingDirectory {
  std::string directory;  // the node's text, as the replacement's old path
  std::vector<std::string> files;
};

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

// An entry that names a directory itself (its path ends in a separator, or its last name has
// no dot: a work directory, a coverage) and that is not where it says.
struct MissingDirectoryEntry {
  std::string directory;  // the entry's path with one closing "/", as a rule's old path
  std::string name;       // the directory's own name
};

// Proposals for the missing directory entries whose directory has no proposal yet among
// `proposals` (a directory whose files are missing moves with them): the indexed directories
// of that name. Appended to proposals.
void proposeDirectoryEntryMoves(const FileIndex& index, const std::vector<MissingDirectoryEntry>& entries,
                                std::vector<MoveProposal>& proposals);

// The paths of one project as the check of rules sees them.
struct ProjectPaths {
  std::vector<std::string> paths;  // its entries (the empty ones left out)
  std::string homeDir;             // where its relative paths are read from
};

// Whether an entry's path names something here: a path with its closing separator a
// directory, one whose last name has no dot a directory or a file, any other an ordinary file.
// A path on a drive or share of `shares` is found in either spelling.
bool pathFound(FileSystem& fs, const std::string& path, const std::string& homeDir, const PathVariables& variables,
               const std::vector<Share>& shares = {});

// The rules that may be applied together without sending any entry where nothing is: the
// rules as replace --map makes them (text rules, the longest old text first, one per entry),
// checked over every project; a rule that would change an entry into a path where nothing
// was found is dropped, and the others checked again without it. For each rule, the entries
// it would break (empty for a rule that is kept).
// A path inside a directory of `index` is answered by the index, without a look at the disk.
std::vector<std::vector<std::string>> checkRules(const std::vector<MappingRule>& rules,
                                                 const std::vector<ProjectPaths>& projects, FileSystem& fs,
                                                 const PathVariables& variables, bool extensions,
                                                 const FileIndex* index = nullptr, const std::vector<Share>& shares = {});

// One directory replacement to make: the old directory as a node text, the new directory.
struct DirectoryMove {
  std::string oldDirectory;
  std::string newDirectory;
};

// The proposals that are unambiguous, as replacements.
std::vector<DirectoryMove> unambiguousMoves(const std::vector<MoveProposal>& proposals);

}  // namespace tamrel
