// SPDX-License-Identifier: GPL-3.0-or-later
// FillSQLGrid: the project's SQL table objects read from disk into the grid, one row each.
#include "sql/GridColumns.h"
#include "sql/SqlText.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/Lines.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {

// Turns the project file's bytes into grid rows. FillSQLGrid reads the file and hands the bytes to
// loadSqlGrid, which resets the grid, scans line by line for SQL objects and stores each one both
// as a grid row and in grid.loaded. A Failure ends in a message box instead of reaching the
// caller: an unreadable file leaves the grid untouched, while a failure during the scan keeps the
// rows added so far.
Failure pastEnd() {
  return Failure(failure::kInputPastEnd, Message(MessageId::FailInputPastEnd), "FillSQLGrid");
}

// Through the workspace, which gives the message the project's code page for the texts in it.
void reportLoadingFailure(Workspace& ws, const Failure& f) {
  ws.ask(Message(MessageId::SqlLoadingFailed).number(f.number).failure(f), Buttons::Ok, Icon::None);
}

void setWidths(Grid& grid) {
  for (int c = 0; c < kGridColumns; ++c) grid.setColWidth(c, loadedColumnWidth(grid.width, c));
}

}  // namespace

void Workspace::FillSQLGrid() {
  std::string bytes;
  try {
    bytes = m_platform.fileSystem.readFile(project.ProjFileFullName);
  } catch (const Failure& f) {
    reportLoadingFailure(*this, f);
    return;
  }
  loadSqlGrid(bytes);
  recordCommand(CommandKind::SqlReload);
}

void Workspace::loadSqlGrid(std::string_view bytes) {
  Progress& progress = m_platform.progress;

  grid.clear();
  // Backwards, so that a removal does not shift the rows still to go. Rows 0 and 1 stay: the
  // headings, and the row that the first object fills.
  for (int r = grid.rows() - 1; r >= 2; --r) grid.removeItem(r);
  grid.loaded.clear();
  m_writtenGrid.reset();  // the memory is the file's again, as read now
  grid.setTextMatrix(0, 2, "SELECT");
  grid.setTextMatrix(0, 3, "FROM");
  grid.setTextMatrix(0, 4, "WHERE");
  grid.setTextMatrix(0, 5, "Connection");
  setWidths(grid);

  progress.start(static_cast<std::int64_t>(bytes.size()));
  std::int64_t value = 0;
  int objects = 0;
  LineReader reader(bytes);
  std::string_view line;
  try {
    while (reader.next(line)) {
      value += static_cast<std::int64_t>(line.size());
      progress.set(value);
      if (!isSqlObjectStart(line)) continue;
      std::string_view queryLine;
      // Other lines may stand between the object's start and its query line, but the connect line
      // is taken to be the very next one after the query.
      do {
        if (!reader.next(queryLine)) throw pastEnd();
      } while (!isQueryLine(queryLine));
      std::string_view connectLine;
      if (!reader.next(connectLine)) throw pastEnd();

      // Tested before the increment, so object number kMax16 is still accepted and the next one
      // stops the load.
      if (objects == kMax16) throw overflowFailure();
      const std::string query = SqlLineValue(queryLine, "Query:");
      std::array<std::string, 4> texts{GetFromSQL(query, "SELECT"), GetFromSQL(query, "FROM"),
                                       GetFromSQL(query, "WHERE"), SqlLineValue(connectLine, "Connect:")};
      ++objects;
      if (objects == 1) {
        grid.setRow(1);
        grid.setCol(0);
        grid.setTextMatrix(1, 1, "1");
        for (int c = 0; c < 4; ++c) grid.setTextMatrix(1, c + 2, texts[static_cast<std::size_t>(c)]);
      } else {
        // The leading tab leaves column 0 empty, so the second object's number 2 lands in column
        // 1, where the first object has its "1".
        grid.addItem("\t" + std::to_string(objects) + "\t" + texts[0] + "\t" + texts[1] + "\t" + texts[2] + "\t" +
                     texts[3]);
      }
      // Done last, because the move gives the texts away; object n is then at loaded[n - 1].
      grid.loaded.push_back(std::move(texts));
    }
  } catch (const Failure& f) {
    progress.finish();
    reportLoadingFailure(*this, f);
    return;
  }
  progress.finish();
}

}  // namespace tamrel
