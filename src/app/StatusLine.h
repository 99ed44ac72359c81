// The line in the bottom frame that says what the last replacement, undo or redo did: the
// entries changed, the files copied, the changed entries without a file at the new place (in
// red when there are any), and that an undo leaves copied files on disk.
#pragma once

#include <QString>

#include "workspace/Workspace.h"

namespace tamrel::gui {

// The line's rich text after a history event, or nothing when the event has nothing to say
// (an SQL command, an opening, a save: the line is then emptied).
QString statusLineText(const History& history, const CommandReport& report);

}  // namespace tamrel::gui
