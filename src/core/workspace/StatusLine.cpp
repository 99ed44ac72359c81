// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/StatusLine.h"

#include <cstdint>

#include "workspace/Workspace.h"

namespace tamrel {

namespace {

// Picks the status line from the history's last event and the step that goes with it. A
// replacement just run is described by the counts in the report, an undo or redo by sentences that
// depend on the step itself. SQL commands get a line only when they are undone or redone, and the
// remaining events give none.
bool isReplace(const HistoryStep& step) { return step.kind == CommandKind::Replace; }

StatusRow sentence(MessageId id) { return StatusRow{{{Message(id)}}, true}; }

}  // namespace

std::optional<StatusLine> statusLineAfter(const History& history, const CommandReport& report) {
  const HistoryStep& step = history.lastStep();
  StatusLine line;
  switch (history.lastEvent()) {
    case HistoryEvent::Recorded:
    // Unchanged is handled like Recorded, so a replacement that changed nothing still shows its
    // counts, zeros included.
    case HistoryEvent::Unchanged: {
      if (!isReplace(step)) return std::nullopt;
      // The entries first, the files below: two short lines fit the frame at any count.
      line.rows.push_back({{{Message(MessageId::StatusChanged).number(report.changedEntries)},
                            {Message(MessageId::StatusMissing).number(report.missingAtNewPlace),
                             report.missingAtNewPlace > 0}}});
      // The files left behind as "copied N of M", in red: the row stays short.
      if (report.notCopiedFiles > 0)
        line.rows.push_back({{{Message(MessageId::StatusFilesOf)
                                   .number(report.copiedFiles)
                                   .number(static_cast<std::int64_t>(report.copiedFiles) + report.notCopiedFiles),
                               true}}});
      else
        line.rows.push_back({{{Message(MessageId::StatusFiles).number(report.copiedFiles)}}});
      // The row gives the copied files out of the total, the tooltip the copied and the left
      // behind apart: with 3 copied and 2 not, the row gets 3 and 5, this message 3 and 2.
      line.detail = Message(MessageId::StatusInFull)
                        .number(report.changedEntries)
                        .number(report.missingAtNewPlace)
                        .number(report.copiedFiles)
                        .number(report.notCopiedFiles);
      return line;
    }
    case HistoryEvent::Undone: {
      line.rows.push_back(sentence(isReplace(step) ? MessageId::StatusReplaceUndone : MessageId::StatusSqlUndone));
      // The count is the step's own, not the report's: the step being undone need not be the
      // command that the report describes.
      if (step.copiedFiles > 0) {
        line.rows.push_back({{{Message(MessageId::StatusCopiesStay).number(step.copiedFiles)}}, true});
        line.detail = Message(MessageId::StatusCopiesStayInFull).number(step.copiedFiles);
      }
      return line;
    }
    case HistoryEvent::Redone: {
      if (!isReplace(step)) {
        line.rows.push_back(sentence(MessageId::StatusSqlRedone));
        return line;
      }
      line.rows.push_back(sentence(MessageId::StatusReplaceRedone));
      // Said only for a step that had copied files, since a redo brings back the table and the
      // grid but does not run the copying.
      if (step.copiedFiles > 0) line.rows.push_back(sentence(MessageId::StatusNotCopiedAgain));
      return line;
    }
    case HistoryEvent::None:
    case HistoryEvent::Reset:
    case HistoryEvent::Saved: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tamrel
