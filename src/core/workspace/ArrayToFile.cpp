// SPDX-License-Identifier: GPL-3.0-or-later
// The project writer run for the workspace: ArrayToFile puts the save's side effects around
// the pure writer, whose text it hands on whole or in blocks (the order the table and the grid are left in, the progress, the message
// boxes, the paths inside SQL objects told once) and keeps the grid's memory of what it wrote,
// which the next save compares with once that text is the project's. pendingChanges runs the
// same writer with the same memory and changes nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "project/Changes.h"
#include "project/ProjectWriter.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "workspace/Workspace.h"

namespace tamrel {

void Workspace::rememberWrittenGrid() {
  if (!m_writtenGrid) return;
  grid.loaded = std::move(m_writtenGrid->rows);
  m_writtenGrid.reset();
}

std::string Workspace::ArrayToFile(const std::string& inputBytes) {
  std::string text;
  ArrayToFile(inputBytes, [&](std::string_view piece) { text.append(piece); });
  return text;
}

void Workspace::ArrayToFile(const std::string& inputBytes, const std::function<void(std::string_view)>& put) {
  Prompter& prompter = m_platform.prompter;
  Progress& progress = m_platform.progress;

  // An input that is the text the last run made means that save reached the file: its SQL
  // objects now hold what that run wrote, and an edit is to be compared with that.
  if (isLastWrittenText(inputBytes)) rememberWrittenGrid();
  m_writtenGrid.reset();

  // Whatever happens, the table ends in path order: the tree's file keys are indices into
  // the table sorted that way. A table already in that order is only looked at.
  struct PathOrderOnReturn {
    PathTable& table;
    const CodePage& codePage;
    Prompter& prompter;
    ~PathOrderOnReturn() { aSort(table, 0, true, codePage, prompter); }
  } pathOrderOnReturn{paths, codePage(), prompter};

  // The table in entry-number order and the grid in file order are what the window has
  // always shown after a save; the writer itself reads both through their numbers.
  if (placesOfNumbers(paths).size() != paths.size()) aSort(paths, 1, false, codePage(), prompter);
  sortIntoFileOrder(grid, codePage());

  progress.start(static_cast<std::int64_t>(inputBytes.size()));
  // The text is hashed as it goes by, for the memory of the SQL objects written below.
  ContentHasher hasher;
  const bool hashed = grid.loadedObjects() > 0;
  WriteResult written = writeProject(
      inputBytes, paths, grid, codePage(),
      [&](std::string_view piece) {
        if (hashed) hasher.add(piece);
        put(piece);
      },
      [&](std::int64_t done) { progress.set(done); });
  progress.finish();
  if (written.failure) {
    const Failure& f = *written.failure;
    ask(Message(MessageId::WriterFailed, MessageId::TitleArrayToFile).failure(f).number(f.number).text(f.source),
        Buttons::Ok, Icon::Exclamation);
    throw f;
  }
  // What this run wrote into the SQL objects, for the next run to compare with once this text
  // is the project's (the grid stands in file order now). A project without loaded objects
  // has nothing to remember, and its text is not hashed.
  if (hashed) {
    m_writtenGrid = WrittenGrid{static_cast<std::size_t>(written.bytes), hasher.finish(), {}};
    for (int row = 1; row <= grid.loadedObjects() && row < grid.rows(); ++row)
      m_writtenGrid->rows.push_back({grid.textMatrix(row, 2), grid.textMatrix(row, 3), grid.textMatrix(row, 4),
                                     grid.textMatrix(row, 5)});
  }
  // A path told at an earlier save of this project is not told again.
  std::vector<std::string> list;
  for (const UnwrittenPath& e : written.unwritten) {
    const auto told = m_toldUnwritten.find(e.number);
    if (told != m_toldUnwritten.end() && told->second == e.path) continue;
    list.push_back(e.path);
  }
  for (const UnwrittenPath& e : written.unwritten) m_toldUnwritten[e.number] = e.path;
  if (!list.empty())
    ask(Message(MessageId::UnwrittenSqlPaths, MessageId::TitleArrayToFile).lines(std::move(list)), Buttons::Ok,
        Icon::Exclamation);
}

ProjectChanges Workspace::pendingChanges() const {
  const auto& input = project.readBytes;
  if (!input) return {};
  // The save compares the grid with what its last run wrote once the file holds that text,
  // and it writes the grid in file order: a copy gets both here.
  Grid inFileOrder = grid;
  if (isLastWrittenText(*input)) inFileOrder.loaded = m_writtenGrid->rows;
  sortIntoFileOrder(inFileOrder, codePage());
  return projectChanges(*input, writeProject(*input, paths, inFileOrder, codePage()));
}

}  // namespace tamrel
