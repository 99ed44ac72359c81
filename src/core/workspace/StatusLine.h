// SPDX-License-Identifier: GPL-3.0-or-later
// What the window's status line says after the last command, undo or redo: short lines of
// counts, each made of parts, a part shown as a warning where it counts changed entries
// without a file at the new place; and the whole sentence for its tooltip.
#pragma once

#include <optional>
#include <vector>

#include "text/Messages.h"
#include "workspace/History.h"

namespace tamrel {

struct CommandReport;

struct StatusPart {
  Message text;
  bool warning = false;
};

// One line of the status line: its parts, one after another, separated by ", " (counts) or
// by a space (sentences).
struct StatusRow {
  std::vector<StatusPart> parts;
  bool sentences = false;
};

struct StatusLine {
  std::vector<StatusRow> rows;  // each on a line of its own
  std::optional<Message> detail;  // the tooltip, when the rows shorten it
};

// The status line after the history's last event; nothing when that event has nothing to
// say (an SQL command, an opening, a save), and the line is then emptied.
std::optional<StatusLine> statusLineAfter(const History& history, const CommandReport& report);

}  // namespace tamrel
