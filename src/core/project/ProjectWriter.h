// SPDX-License-Identifier: GPL-3.0-or-later
// The project writer as a function: the new text of a project from the bytes of its file,
// the path table and the SQL grid, without touching any of them and without asking anything.
// ArrayToFile puts the window's side effects around it; a dry run or a view of the changes
// calls it alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/PathTable.h"
#include "sql/Grid.h"
#include "text/CodePages.h"
#include "text/Failure.h"

namespace tamrel {

// A changed path whose Path: line lies inside an SQL object, which the writer copies as it is.
struct UnwrittenPath {
  int number = 0;  // the entry number
  std::string path;
};

struct WriteResult {
  std::string text;  // the new text, every line ending in CR LF; incomplete after a failure; empty when put
  std::uint64_t bytes = 0;  // the length of the new text
  // The input lines (numbered from 0, in the order read) whose text the writer replaced: the
  // substituted Path: lines and the rebuilt query and connect lines of edited SQL objects. A
  // line that differs only in its line end is not among them.
  std::vector<int> changedLines;
  // Changed paths that the text does not hold, in file order (each time it meets one).
  std::vector<UnwrittenPath> unwritten;
  // What stopped the writing; nothing of the text is to be used then.
  std::optional<Failure> failure;
};

// The writer over `grid` in file order (sortIntoFileOrder), matching old paths in the
// project's code page; `progress`, when given, hears how many bytes of the input have been read.
WriteResult writeProject(std::string_view inputBytes, const PathTable& paths, const Grid& grid,
                         const CodePage& codePage, const std::function<void(std::int64_t)>& progress = {});
// The same, with the text handed to `put` in pieces as it is made (which must not throw)
// instead of kept in the result: after a failure, what was put is not to be used.
WriteResult writeProject(std::string_view inputBytes, const PathTable& paths, const Grid& grid,
                         const CodePage& codePage, const std::function<void(std::string_view)>& put,
                         const std::function<void(std::int64_t)>& progress = {});

// The place in the table of each entry number when the numbers are 0..n-1 once each, which
// is what the reading gives and the commands keep; empty otherwise.
std::vector<std::size_t> placesOfNumbers(const PathTable& paths);

// The grid's rows in the order of their sequence numbers, which is the order of the SQL
// objects in the file: the order the writer reads the rows in.
void sortIntoFileOrder(Grid& grid, const CodePage& codePage);

}  // namespace tamrel
