// SPDX-License-Identifier: GPL-3.0-or-later
// The line in the bottom frame that says what the last replacement, undo or redo did, as the
// core words it: its rows as rich text, the warning parts in red, and its tooltip.
#pragma once

#include <QString>

#include "workspace/Workspace.h"

namespace tamrel::gui {

struct ShownStatus {
  QString text;  // rich text; empty: the line is hidden
  QString tip;   // plain text
};

ShownStatus statusLineText(const History& history, const CommandReport& report);

}  // namespace tamrel::gui
