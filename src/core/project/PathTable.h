// SPDX-License-Identifier: GPL-3.0-or-later
// The model of a project's data sources: one entry for every Path: line of the file, with
// the path, the place of its line among the Path: lines, and whether the replace command
// changed it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamrel {

class CodePage;
class Prompter;

struct PathEntry {
  std::string path;   // slashes only; in the project's code page
  int number = 0;     // 0-based place of its Path: line in the file
  bool changed = false;
  bool empty = false; // the fields hold nothing: the single entry of a project without Path: lines
};

struct PathTable {
  std::vector<PathEntry> entries{PathEntry{{}, 0, false, true}};
  // Path: lines past the last that a 16-bit entry number can hold; the table stops there.
  int linesBeyondLimit = 0;

  void reset() { *this = PathTable{}; }
  std::size_t size() const { return entries.size(); }
  PathEntry& operator[](std::size_t i) { return entries[i]; }
  const PathEntry& operator[](std::size_t i) const { return entries[i]; }
};

// Sorts the entries by field keyCol (0 path, 1 entry number, 2 changed mark), stable, in the
// order of a bubble sort that swaps only where the earlier key is strictly greater. Paths
// compare as texts of the code page (with ignoreCase upper-cased). A keyCol outside 0..2 is
// reported in a message box titled "aSort" and the table is left as it was (result false).
bool aSort(PathTable& table, int keyCol, bool ignoreCase, const CodePage& codePage, Prompter& prompter);

// The largest number of entries: entry numbers are 16-bit.
inline constexpr int kMaxEntries = 32768;

}  // namespace tamrel
