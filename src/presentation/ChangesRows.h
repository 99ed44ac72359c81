// SPDX-License-Identifier: GPL-3.0-or-later
// What the view of a save's changes shows, without a window: the sentence above the list and
// one row per changed line, each with its number, what the line is, the part around its
// change on both sides and the whole lines. A window puts these into its list as they are.
#pragma once

#include <string>
#include <vector>

#include "project/Changes.h"
#include "text/CodePages.h"
#include "text/Messages.h"

namespace tamrel::presentation {

struct ChangesRow {
  int line = 0;         // the line's index in the file (shown from 1)
  MessageId kind{};     // ChangesKindPath, ChangesKindQuery or ChangesKindConnect
  // The part of each side around its change (UTF-8): tabs as blanks, blanks at the ends
  // left out, and "…" where the text the two sides share was left out.
  std::string before, after;
  // Each side's whole line (UTF-8) exactly, and as a cell's tooltip shows it (tabs as
  // blanks, without blanks at the ends).
  std::string beforeLine, afterLine;
  std::string beforeShown, afterShown;
  // The line the save leaves as it is beside the changed one of its SQL object.
  bool unchanged = false;
};

struct ChangesRows {
  Message summary{MessageId::ChangesNone};
  std::vector<ChangesRow> rows;  // the paths in file order, then each SQL object's two lines
};

ChangesRows changesRows(const ProjectChanges& changes, const CodePage& codePage);

// A line as a cell shows it: tabs as blanks (the file's tabs would draw as nothing or as wide
// gaps), without blanks at either end.
std::string shownLine(std::string utf8);

}  // namespace tamrel::presentation
