// SPDX-License-Identifier: GPL-3.0-or-later
// The line in the bottom frame that says what the last replacement, undo or redo did, as the
// window's model words it: its rows as rich text, the warning parts in red, and its tooltip.
#pragma once

#include <QString>

#include "MainForm.h"

namespace tamrel::gui {

struct ShownStatus {
  QString text;  // rich text; empty: the line is hidden
  QString tip;   // plain text
};

ShownStatus shownStatus(const presentation::StatusText& status);
// The same for the history's last event, in the window's language.
ShownStatus statusLineText(const History& history, const CommandReport& report);

}  // namespace tamrel::gui
