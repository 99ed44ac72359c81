// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history and the workspace's undo, redo and saved state.
#include "workspace/History.h"

#include <algorithm>
#include <string>

#include "text/Failure.h"
#include "text/Lines.h"
#include "text/PathRules.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

bool sameTable(const PathTable& a, const PathTable& b) {
  if (a.linesBeyondLimit != b.linesBeyondLimit || a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const PathEntry& x = a[i];
    const PathEntry& y = b[i];
    if (x.number != y.number || x.changed != y.changed || x.empty != y.empty || x.path != y.path) return false;
  }
  return true;
}

bool sameCells(const Grid& a, const Grid& b) {
  if (a.rows() != b.rows() || a.cols() != b.cols() || a.loaded != b.loaded) return false;
  const int cells = a.rows() * a.cols();
  for (int i = 0; i < cells; ++i)
    if (a.textArray(i) != b.textArray(i)) return false;
  return true;
}

PathsByNumber::PathsByNumber(const PathTable& table) {
  std::size_t total = 0;
  int last = -1;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].empty || table[i].number < 0) continue;
    total += table[i].path.size();
    last = std::max(last, table[i].number);
  }
  m_text.reserve(total);
  m_at.assign(static_cast<std::size_t>(last + 1), {kNone, 0});
  for (std::size_t i = 0; i < table.size(); ++i) {
    const PathEntry& e = table[i];
    if (e.empty || e.number < 0) continue;
    m_at[static_cast<std::size_t>(e.number)] = {static_cast<std::uint32_t>(m_text.size()),
                                                static_cast<std::uint32_t>(e.path.size())};
    m_text += e.path;
  }
  m_view = m_text;
}

PathsByNumber PathsByNumber::ofFile(std::string_view bytes) {
  // As the reading numbers the Path: lines and takes their paths: the quoted text, nothing
  // where there are no two quotes, backslashes made slashes where the line allows it, and
  // no entry past the table's last.
  PathsByNumber p(bytes);
  LineReader reader(bytes);
  std::string_view line;
  while (reader.next(line) && p.m_at.size() < static_cast<std::size_t>(kMaxEntries)) {
    if (!isPathLine(line)) continue;
    std::string_view inside;
    if (!quotedText(line, inside)) inside = line.substr(0, 0);
    p.addRead(inside, slashesFit(line));
  }
  return p;
}

bool PathsByNumber::holds(int number, std::string_view now) const {
  if (number < 0 || static_cast<std::size_t>(number) >= m_at.size()) return false;
  const auto [start, length] = m_at[static_cast<std::size_t>(number)];
  if (start == kNone) return false;
  const bool slashed = (length & kSlashed) != 0;
  const std::string_view was = m_view.substr(start, length & ~kSlashed);
  return std::equal(now.begin(), now.end(), was.begin(), was.end(), [slashed](char a, char b) {
    if (slashed && b == '\\') b = '/';
    return a == b || (a == '/' && b == '\\');
  });
}

void History::happened(HistoryEvent event, const HistoryStep& step) {
  ++m_events;
  m_lastEvent = event;
  m_lastStep = step;
}

void History::reset(const PathTable& paths, const Grid& grid) {
  m_states.clear();
  m_states.push_back({std::make_shared<const PathTable>(paths), std::make_shared<const Grid>(grid), ++m_nextId, {}});
  m_at = 0;
  m_savedId = m_states[0].id;
  m_pathsMoved = false;
  happened(HistoryEvent::Reset, {});
}

bool History::record(const HistoryStep& step, const PathTable& paths, const Grid& grid) {
  if (m_states.empty()) return false;
  const State& present = m_states[m_at];
  // Only a replacement changes the table; the SQL commands need not compare it.
  const bool tableSame = step.kind != CommandKind::Replace || sameTable(*present.paths, paths);
  const bool gridSame = sameCells(*present.grid, grid);
  if (tableSame && gridSame) return false;
  State next{tableSame ? present.paths : std::make_shared<const PathTable>(paths),
             gridSame ? present.grid : std::make_shared<const Grid>(grid), ++m_nextId, step};
  m_states.resize(m_at + 1);
  m_states.push_back(std::move(next));
  m_at = m_states.size() - 1;
  m_pathsMoved = !tableSame;
  happened(HistoryEvent::Recorded, step);
  return true;
}

void History::unchanged(const HistoryStep& step) {
  if (!m_states.empty()) happened(HistoryEvent::Unchanged, step);
}

const HistoryStep* History::undo() {
  if (!canUndo()) return nullptr;
  const State& from = m_states[m_at];
  --m_at;
  m_pathsMoved = from.paths != m_states[m_at].paths;
  happened(HistoryEvent::Undone, from.step);
  return &from.step;
}

const HistoryStep* History::redo() {
  if (!canRedo()) return nullptr;
  const State& from = m_states[m_at];
  ++m_at;
  m_pathsMoved = from.paths != m_states[m_at].paths;
  happened(HistoryEvent::Redone, m_states[m_at].step);
  return &m_states[m_at].step;
}

void History::markSaved(const PathTable& paths, const Grid& grid) {
  if (m_states.empty()) return;
  State& present = m_states[m_at];
  if (!sameTable(*present.paths, paths)) present.paths = std::make_shared<const PathTable>(paths);
  if (!sameCells(*present.grid, grid)) present.grid = std::make_shared<const Grid>(grid);
  m_savedId = present.id;
  happened(HistoryEvent::Saved, {});
}

// ---------------------------------------------------------------- the workspace's side

const HistoryStep* Workspace::undo() {
  const HistoryStep* step = history.undo();
  if (step) restoreFromHistory();
  return step;
}

const HistoryStep* Workspace::redo() {
  const HistoryStep* step = history.redo();
  if (step) restoreFromHistory();
  return step;
}

void Workspace::restoreFromHistory() {
  lastReport = {};
  if (history.pathsMoved()) {
    paths = history.paths();
    m_platform.fileSystem.newCommand();
    FillTree();
  }
  // The cells and the current cell come back; the column widths are the window's present
  // ones, which no command of the history set. The memory of the file's SQL objects stays:
  // it describes the file as it is now (after the saves and reloads since), and an undone
  // edit must be compared with that to be written.
  Grid restored = history.grid();
  restored.loaded = grid.loaded;
  for (int c = 0; c < restored.cols() && c < grid.cols(); ++c) restored.setColWidth(c, grid.colWidth(c));
  restored.width = grid.width;
  restored.revision = std::max(restored.revision, grid.revision) + 1;
  grid = std::move(restored);
}

void Workspace::markSaved() {
  if (undoWanted) history.markSaved(paths, grid);
}

void Workspace::resetHistory() {
  if (undoWanted) {
    history.reset(paths, grid);
  } else {
    // The table as opened is the one the bytes read give: they are kept, not copied, and
    // the reading noted where each path stands in them.
    m_openedBytes = project.readBytes;
    m_openedWithoutHistory = true;
  }
}

void Workspace::recordCommand(CommandKind kind) {
  if (!undoWanted) return;
  const HistoryStep step{kind, kind == CommandKind::Replace ? lastReport.copiedFiles : 0};
  // A replacement that changed no text is still said: "changed 0 entries" is its answer.
  if (!history.record(step, paths, grid) && kind == CommandKind::Replace) history.unchanged(step);
}

void Workspace::recordNothingChanged() {
  if (undoWanted) history.unchanged({CommandKind::Replace, lastReport.copiedFiles});
}

void Workspace::finishReplacement() {
  lastReport.missingAtNewPlace = 0;
  if (!history.empty() || m_openedWithoutHistory) {
    // The entries whose text this replacement changed, found by their entry numbers in the
    // table as it was: the history's present state, or without a history the table as
    // opened. The writer turns backslashes into slashes, so that is no change.
    std::optional<PathsByNumber> fromHistory;
    if (!m_openedWithoutHistory) fromHistory.emplace(history.paths());
    const PathsByNumber& before = fromHistory ? *fromHistory : m_openedPaths;
    // The file node of an entry is that of the first entry of its run of equal paths.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const PathEntry& e = paths[i];
      if (i == 0 || !equalsIgnoreCase(paths[i - 1].path, e.path, codePage())) runStart = i;
      if (e.empty || e.number < 0) continue;
      if (before.holds(e.number, e.path)) continue;
      // A path too long for the tree has no node, and no file system holds a file of that name.
      if (e.path.size() > static_cast<std::size_t>(kMax16)) {
        ++lastReport.missingAtNewPlace;
        continue;
      }
      const int node = tree.find(fileKey(static_cast<int>(runStart)));
      if (node != 0 && tree.node(node).image == static_cast<int>(Image::nofile)) ++lastReport.missingAtNewPlace;
    }
  }
  recordCommand(CommandKind::Replace);
}

}  // namespace tamrel
