// SPDX-License-Identifier: GPL-3.0-or-later
// What a save would write, line by line: the lines of the project's text that the writer
// replaced, each with its old and new text, gathered into changed paths and changed SQL
// objects, so that a front end can show them before anything is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/ProjectWriter.h"
#include "text/Failure.h"

namespace tamrel {

// One line of the project as the file holds it and as the writer made it (bytes in the
// project's code page, without their line end); numbered from 0 in the order read.
struct LineChange {
  int line = 0;
  std::string oldText;
  std::string newText;
  bool operator==(const LineChange&) const = default;
};

// An SQL object whose query or connect line the writer rebuilt: both lines, old and new.
struct SqlObjectChange {
  LineChange query;
  LineChange connect;
};

struct ProjectChanges {
  std::vector<LineChange> paths;            // changed Path: lines, in file order
  std::vector<SqlObjectChange> sqlObjects;  // in file order
  std::optional<Failure> failure;           // the writer stopped: nothing would be written
  bool empty() const { return paths.empty() && sqlObjects.empty(); }
};

// The part of a changed line worth showing beside its other version: from a little before
// the first byte where the two differ to a little after the last one, so that a long query
// changed in its middle shows its change and not two equal beginnings. The common parts
// outside it are left out, which cutStart and cutEnd say.
struct LineExcerpt {
  std::string_view text;
  bool cutStart = false;
  bool cutEnd = false;
};

// The excerpt of `text` (one side of a change whose other side is `other`) keeping `context`
// bytes of the common beginning and end around the difference; the whole text when it is
// no longer than `whole`.
LineExcerpt excerptAroundChange(std::string_view text, std::string_view other, std::size_t context = 24,
                                std::size_t whole = 80);

// The lines of `input` that `written` (the writer's result over that input) changed, with
// their new text: exactly the lines whose text the save would replace.
std::vector<LineChange> lineChanges(std::string_view input, const WriteResult& written);

// The same, sorted into Path: lines and SQL objects (a query line and the connect line after it).
ProjectChanges projectChanges(std::string_view input, const WriteResult& written);

}  // namespace tamrel
