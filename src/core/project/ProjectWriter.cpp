// SPDX-License-Identifier: GPL-3.0-or-later
// The project writer: the new text of a project, made from the bytes of its file with the
// changed paths of the path table and the edited SQL objects of the grid put back in.
// The text is built whole in memory, or handed on in blocks to a taker (the save, which puts
// them into a new file that takes the project's name only once it is complete), so that a
// failure anywhere leaves nothing half written.
#include "project/ProjectWriter.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "project/PathKind.h"
#include "sql/SqlText.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/Lines.h"
#include "text/PathText.h"

namespace tamrel {

namespace {

Failure subscriptFailure() { return Failure(failure::kSubscript, Message(MessageId::FailSubscript)); }

}  // namespace

std::vector<std::size_t> placesOfNumbers(const PathTable& paths) {
  std::vector<std::size_t> placeOf(paths.size(), paths.size());
  for (std::size_t k = 0; k < paths.size(); ++k) {
    const int n = paths[k].number;
    if (n < 0 || static_cast<std::size_t>(n) >= paths.size() || placeOf[static_cast<std::size_t>(n)] != paths.size())
      return {};
    placeOf[static_cast<std::size_t>(n)] = k;
  }
  return placeOf;
}

namespace {

// Whether the line's quoted text already reads as the entry's path: the same apart from
// backslashes, which every written Path: line turns into slashes anyway.
bool holdsPath(std::string_view inside, std::string_view path) {
  return std::equal(inside.begin(), inside.end(), path.begin(), path.end(), [](char a, char b) {
    return a == b || (a == '\\' && b == '/') || (a == '/' && b == '\\');
  });
}

// Whether the writer substitutes the entry's path into its line: a path the replacement
// changed, and any path that differs from what the line holds. The second is what an undo
// past a save leaves: the entry is back to its text as opened, unmarked, while the file holds
// the replacement that the save wrote.
bool substitutes(const PathEntry& entry, std::string_view line) {
  std::string_view inside;
  const bool quoted = quotedText(line, inside);
  return entry.changed || (quoted && !holdsPath(inside, entry.path));
}

// The extensions whose paths the table changes, old path to new: ArcView lists a project's
// extensions a second time in the header object's "Dependencies:" string, which must name the
// same files. Looked for only where an entry is an extension, with one look at the input.
std::vector<std::pair<std::string, std::string>> movedExtensions(std::string_view inputBytes, const PathTable& paths,
                                                                 const std::vector<std::size_t>& placeOf,
                                                                 const CodePage& codePage) {
  std::vector<std::pair<std::string, std::string>> moved;
  const bool any = std::any_of(paths.entries.begin(), paths.entries.end(),
                               [&](const PathEntry& e) { return isExtensionPath(e.path, codePage); });
  if (!any) return moved;
  LineReader reader(inputBytes);
  std::string_view line;
  std::size_t counter = 0;
  while (reader.next(line)) {
    if (!isPathLine(line)) continue;
    if (counter >= paths.size()) break;
    const PathEntry& entry = paths[placeOf[counter++]];
    std::string_view inside;
    if (!substitutes(entry, line) || !quotedText(line, inside) || !isExtensionPath(inside, codePage)) continue;
    if (slashes(inside) != slashes(entry.path)) moved.emplace_back(std::string(inside), entry.path);
  }
  return moved;
}

// The header's "Dependencies:" line with the moved extensions' paths changed in it, and only
// those: its items are separated by the two characters "\n".
bool changeDependencies(std::string_view line, const std::vector<std::pair<std::string, std::string>>& moved,
                        const CodePage& codePage, std::string& out) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line.compare(first, 13, "Dependencies:") != 0) return false;
  const std::size_t open = line.find('"'), close = line.rfind('"');
  if (open == std::string_view::npos || close <= open) return false;
  const std::string_view inside = line.substr(open + 1, close - open - 1);
  std::string items;
  bool changed = false;
  for (std::size_t at = 0; at < inside.size();) {
    std::size_t end = inside.find("\\n", at);
    if (end == std::string_view::npos) end = inside.size();
    const std::string_view item = inside.substr(at, end - at);
    const auto it = std::find_if(moved.begin(), moved.end(), [&](const auto& m) {
      return equalsIgnoreCase(slashes(m.first), slashes(item), codePage);
    });
    if (it != moved.end()) {
      items += it->second;
      changed = true;
    } else {
      items += item;
    }
    if (end < inside.size()) items += "\\n";
    at = end + 2;
  }
  if (!changed) return false;
  out.assign(line.substr(0, open + 1));
  out += items;
  out += line.substr(close);
  return true;
}

}  // namespace

void sortIntoFileOrder(Grid& grid, const CodePage& codePage) {
  grid.setCol(1);
  grid.setColSel(1);
  grid.sort(3, codePage);
  grid.setCol(1);
}

WriteResult writeProject(std::string_view inputBytes, const PathTable& paths, const Grid& grid,
                         const CodePage& codePage, const std::function<void(std::int64_t)>& progress) {
  return writeProject(inputBytes, paths, grid, codePage, {}, progress);
}

WriteResult writeProject(std::string_view inputBytes, const PathTable& paths, const Grid& grid,
                         const CodePage& codePage, const std::function<void(std::string_view)>& put,
                         const std::function<void(std::int64_t)>& progress) {
  WriteResult result;
  // The writer meets the Path: lines in file order and needs the entry of each: the place of
  // each entry number, or else the order of a stable sort by number, taken as it comes.
  std::vector<std::size_t> placeOf = placesOfNumbers(paths);
  if (placeOf.size() != paths.size()) {
    placeOf.resize(paths.size());
    std::iota(placeOf.begin(), placeOf.end(), std::size_t{0});
    std::stable_sort(placeOf.begin(), placeOf.end(),
                     [&](std::size_t a, std::size_t b) { return paths[a].number < paths[b].number; });
  }

  std::int64_t progressValue = 0;
  std::string& out = result.text;
  // Handed on in blocks of about this size when there is a taker.
  constexpr std::size_t kBlock = 64 * 1024;
  // CR LF may replace a lone line end; a little room keeps the string from growing twice.
  out.reserve(put ? kBlock + kBlock / 2 : inputBytes.size() + inputBytes.size() / 32 + 64);
  auto handOn = [&] {
    result.bytes += out.size();
    if (put) {
      put(out);
      out.clear();
    }
  };

  try {
    LineReader reader(inputBytes);
    std::string_view line;
    int entryCounter = 0;
    int objectCounter = 0;
    int lineNumber = -1;  // of the line last read

    auto readLine = [&](std::string_view& into, bool counted) {
      if (!reader.next(into)) throw Failure(failure::kInputPastEnd, Message(MessageId::FailReadPastEnd));
      ++lineNumber;
      if (counted && progress) {
        progressValue += static_cast<std::int64_t>(into.size());
        progress(progressValue);
      }
    };
    // A Path: line that the SQL object copying passes over keeps the reader's numbering of
    // every later Path: line. Its line is copied as it is, so a change of its entry is not
    // written: such changes are gathered.
    auto countPathLine = [&](std::string_view l) {
      if (!isPathLine(l)) return;
      if (entryCounter >= kMax16) throw overflowFailure();
      const std::size_t counter = static_cast<std::size_t>(entryCounter);
      if (counter < paths.size()) {
        const PathEntry& entry = paths[placeOf[counter]];
        // Only a path that the line does not already hold is lost; a line without two quotes
        // holds the empty path the reading gave it.
        std::string_view inside;
        const bool quoted = quotedText(l, inside);
        const bool held = quoted ? holdsPath(inside, entry.path) : entry.path.empty();
        if ((entry.changed || quoted) && !held) result.unwritten.push_back({entry.number, entry.path});
      }
      ++entryCounter;
    };
    // Input line `number` comes out as `text`; a line passed on as it was read is the same
    // view and needs no comparing.
    auto emit = [&](int number, std::string_view original, std::string_view text) {
      if (text.data() != original.data() && text != original) result.changedLines.push_back(number);
      appendLine(out, text);
    };

    // One buffer for every substituted Path: line.
    std::string text;
    const auto moved = movedExtensions(inputBytes, paths, placeOf, codePage);
    bool inHeader = false;  // within the first object, "(ODB.1"
    std::string header;
    while (!reader.atEnd()) {
      if (put && out.size() >= kBlock) handOn();
      readLine(line, true);
      if (!moved.empty()) {
        if (lineNumber <= 2 && line.rfind("(ODB.", 0) == 0) inHeader = true;
        else if (inHeader && line.rfind(")", 0) == 0) inHeader = false;
        else if (inHeader && changeDependencies(line, moved, codePage, header)) {
          emit(lineNumber, line, header);
          continue;
        }
      }
      // Whether an SQL object begins is decided on the line as read, as the loading decides
      // it: a new path that happens to hold "(SQLtbl." must not make the lines after it an object.
      const bool objectStarts = isSqlObjectStart(line);
      const std::string_view original = line;
      if (isPathLine(line)) {
        if (entryCounter < 0 || static_cast<std::size_t>(entryCounter) >= paths.size()) throw subscriptFailure();
        const std::size_t counter = static_cast<std::size_t>(entryCounter);
        const PathEntry& entry = paths[placeOf[counter]];
        text.assign(line);
        if (substitutes(entry, line)) {
          const std::size_t p1 = line.find('"');
          const std::size_t p2 = p1 == std::string_view::npos ? p1 : line.find('"', p1 + 1);
          if (p2 == std::string_view::npos)
            throw Failure(failure::kInvalidCall, Message(MessageId::FailInvalidCall));
          if (p2 + 1 > static_cast<std::size_t>(kMax16)) throw overflowFailure();
          const std::string_view old = line.substr(p1 + 1, p2 - p1 - 1);
          // Nothing between the quotes: there is nothing to find, and the line stays as it
          // is apart from its backslashes.
          if (!old.empty()) {
            text.clear();
            appendStrTran(text, old, line, entry.path, codePage);
          }
        }
        if (!slashesInPlace(text)) throw overflowFailure();
        if (entryCounter >= kMax16) throw overflowFailure();
        ++entryCounter;
        line = text;
      }

      if (objectStarts) {
        const int row = objectCounter + 1;
        if (objectCounter >= kMax16) throw overflowFailure();
        // An object that the end of the file cuts off is named with its line: the file is
        // damaged there, and nothing after it can be written.
        const std::string objectName(line.substr(0, std::min<std::size_t>(line.find_last_not_of(" \t\r") + 1, 80)));
        const int objectLineNumber = lineNumber + 1;
        auto readObjectLine = [&](std::string_view& into, bool counted) {
          try {
            readLine(into, counted);
          } catch (const Failure& f) {
            if (f.number != failure::kInputPastEnd) throw;
            throw Failure(failure::kInputPastEnd,
                          Message(MessageId::FailSqlObjectCutOff).text(objectName).number(objectLineNumber));
          }
        };
        // The object's first lines, up to its query line, are copied as they are.
        std::string_view objectLine = line;
        std::string_view objectOriginal = original;
        for (;;) {
          emit(lineNumber, objectOriginal, objectLine);
          readObjectLine(objectLine, true);
          objectOriginal = objectLine;
          if (isQueryLine(objectLine)) break;
          countPathLine(objectLine);
        }
        const std::string_view queryLine = objectLine;
        const int queryLineNumber = lineNumber;
        countPathLine(queryLine);
        std::string_view connectLine;
        readObjectLine(connectLine, false);
        countPathLine(connectLine);

        // Only an object whose row the user changed is rebuilt: rebuilding the others would
        // lose what the loading drops (double quotes, "Query:" inside the SQL) on every save,
        // and an object that the loading did not reach has no row of its own.
        bool rebuild = false;
        if (row <= grid.loadedObjects()) {
          if (row > grid.rows() - 1) throw subscriptFailure();
          const auto& loaded = grid.loaded[static_cast<std::size_t>(row - 1)];
          for (int c = 2; c <= 5; ++c)
            if (grid.textMatrix(row, c) != loaded[static_cast<std::size_t>(c - 2)]) rebuild = true;
        }
        if (rebuild) {
          // The cells are the SQL's own text; in the file they are ArcView strings.
          std::string query = "\tQuery:\t\"SELECT ";
          appendSqlString(query, grid.textMatrix(row, 2));
          query += " FROM ";
          appendSqlString(query, grid.textMatrix(row, 3));
          if (!grid.textMatrix(row, 4).empty()) {
            query += " WHERE ";
            appendSqlString(query, grid.textMatrix(row, 4));
          }
          query += '"';
          std::string connect = "\tConnect:\t\"";
          appendSqlString(connect, grid.textMatrix(row, 5));
          connect += '"';
          emit(queryLineNumber, queryLine, query);
          emit(queryLineNumber + 1, connectLine, connect);
        } else {
          appendLine(out, queryLine);
          appendLine(out, connectLine);
        }
        ++objectCounter;
        continue;
      }
      emit(lineNumber, original, line);
    }
    handOn();
  } catch (const Failure& f) {
    result.failure = f;
  }
  return result;
}

}  // namespace tamrel
