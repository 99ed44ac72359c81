// SPDX-License-Identifier: GPL-3.0-or-later
// The writer keeps the project's lines one for one (a line in, a line out), so the changes
// are found by walking the input and the new text side by side up to each changed line.
#include "project/Changes.h"

#include <algorithm>

#include "sql/SqlText.h"
#include "text/Lines.h"

namespace tamrel {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

namespace {

// The changed lines, taken from the two texts already cut into lines.
std::vector<LineChange> lineChangesOf(const std::vector<std::string_view>& oldLines,
                                      const std::vector<std::string_view>& newLines, const WriteResult& written) {
  std::vector<LineChange> changes;
  std::vector<int> numbers = written.changedLines;
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  for (const int n : numbers) {
    if (n < 0) continue;
    const auto at = static_cast<std::size_t>(n);
    if (at >= oldLines.size() || at >= newLines.size()) continue;
    changes.push_back({n, std::string(oldLines[at]), std::string(newLines[at])});
  }
  return changes;
}

}  // namespace

std::vector<LineChange> lineChanges(std::string_view input, const WriteResult& written) {
  if (written.failure) return {};
  return lineChangesOf(linesOf(input), linesOf(written.text), written);
}

ProjectChanges projectChanges(std::string_view input, const WriteResult& written) {
  ProjectChanges result;
  result.failure = written.failure;
  if (written.failure) return result;
  const std::vector<std::string_view> oldLines = linesOf(input);
  const std::vector<std::string_view> newLines = linesOf(written.text);
  auto lineAt = [&](int n) {
    const auto at = static_cast<std::size_t>(n);
    return LineChange{n, at < oldLines.size() ? std::string(oldLines[at]) : std::string(),
                      at < newLines.size() ? std::string(newLines[at]) : std::string()};
  };
  for (LineChange& change : lineChangesOf(oldLines, newLines, written)) {
    // The writer rebuilds only the query line of an object and the connect line after it, in
    // the shape below; every other line it changes is a Path: line, whatever its path holds.
    const bool query = isQueryLine(change.oldText) && startsWith(change.newText, "\tQuery:\t\"");
    const bool connect = !query && change.line > 0 && startsWith(change.newText, "\tConnect:\t\"") &&
                         isQueryLine(oldLines[static_cast<std::size_t>(change.line - 1)]);
    if (!query && !connect) {
      result.paths.push_back(std::move(change));
      continue;
    }
    const int queryLine = query ? change.line : change.line - 1;
    if (!result.sqlObjects.empty() && result.sqlObjects.back().query.line == queryLine) continue;
    result.sqlObjects.push_back({lineAt(queryLine), lineAt(queryLine + 1)});
  }
  return result;
}

LineExcerpt excerptAroundChange(std::string_view text, std::string_view other, std::size_t context,
                                std::size_t whole) {
  if (text.size() <= whole) return {text};
  const std::size_t shorter = std::min(text.size(), other.size());
  std::size_t prefix = 0;
  while (prefix < shorter && text[prefix] == other[prefix]) ++prefix;
  // The common end may not reach into the common beginning of either side.
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && text[text.size() - 1 - suffix] == other[other.size() - 1 - suffix]) ++suffix;
  const std::size_t begin = prefix > context ? prefix - context : 0;
  const std::size_t tail = suffix > context ? suffix - context : 0;
  const std::size_t end = text.size() - tail;
  return {text.substr(begin, end - begin), begin > 0, end < text.size()};
}

}  // namespace tamrel
