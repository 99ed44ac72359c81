// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history of a workspace: the path table and the SQL grid as they were after the
// opening and after every command that changed them, the present place among them, and which
// of them the project file holds. The table and the grid are values; a state shares the one
// that its command left unchanged with the state before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "project/PathTable.h"
#include "sql/Grid.h"

namespace tamrel {

// The commands that make a state of their own.
enum class CommandKind { Replace, SqlEdit, SqlReplace, SqlSort, SqlReload };

// What a recorded command did, as its undo and redo report it.
struct HistoryStep {
  CommandKind kind = CommandKind::Replace;
  int copiedFiles = 0;  // files it copied, which an undo leaves on disk
};

// What last happened to the history, so that a front end can say it.
// Unchanged: a command ran and changed nothing, so that no state was recorded for it.
enum class HistoryEvent { None, Reset, Recorded, Unchanged, Undone, Redone, Saved };

// The paths of a table by entry number: what a replacement's report compares with. Taken from
// a table, they are copied into one block of text (two allocations instead of one string per
// entry); taken from the bytes of a project file, they are views into those bytes, which
// must outlive this.
class PathsByNumber {
 public:
  PathsByNumber() = default;
  explicit PathsByNumber(const PathTable& table);
  // The paths that the reading of a project with these bytes gives its table's entries.
  static PathsByNumber ofFile(std::string_view bytes);
  // Made as the project's bytes are read: addRead is told the quoted text of each Path:
  // line in turn (an empty view at its line where there are no quotes), and whether the
  // reading turns its backslashes into slashes.
  explicit PathsByNumber(std::string_view bytes) : m_view(bytes) {}
  void addRead(std::string_view inside, bool slashed) {
    m_at.emplace_back(static_cast<std::uint32_t>(inside.data() - m_view.data()),
                      static_cast<std::uint32_t>(inside.size()) | (slashed ? kSlashed : 0u));
  }
  // Whether entry `number` had a path that reads as `now`: the same but for a slash where it
  // had a backslash, which the writer turns into a slash anyway. False for a number it did
  // not have.
  bool holds(int number, std::string_view now) const;

 private:
  static constexpr std::uint32_t kNone = 0xffffffffu;
  // A path taken from the file keeps its backslashes; where the reading would turn them into
  // slashes its length carries this bit.
  static constexpr std::uint32_t kSlashed = 0x80000000u;
  std::string m_text;
  std::string_view m_view;  // m_text, or the file's bytes
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_at;  // (start, length) by number
};

class History {
 public:
  // The opened project: the only state, and the one the file holds.
  void reset(const PathTable& paths, const Grid& grid);
  // After a command: when the table or the grid differ from the present state they become a
  // new state after it, and the states that were undone are dropped. False when nothing
  // differs, or when no project was ever opened.
  bool record(const HistoryStep& step, const PathTable& paths, const Grid& grid);
  // A command that changed nothing: no state, only the event, so that a front end can say so.
  void unchanged(const HistoryStep& step);

  bool canUndo() const { return !m_states.empty() && m_at > 0; }
  bool canRedo() const { return m_at + 1 < m_states.size(); }
  // One state back or forward: the step undone or redone, or nullptr when there is none.
  // The state to restore is then paths() and grid().
  const HistoryStep* undo();
  const HistoryStep* redo();

  bool empty() const { return m_states.empty(); }
  const PathTable& paths() const { return *m_states[m_at].paths; }
  const Grid& grid() const { return *m_states[m_at].grid; }
  // Whether the table changed between the present state and the one before the last move.
  bool pathsMoved() const { return m_pathsMoved; }

  // A save wrote the present table and grid. The writer leaves the grid in file order, so
  // what it left is taken into the present state, which becomes the saved one.
  void markSaved(const PathTable& paths, const Grid& grid);
  // False right after the opening, after a save, and after undoing or redoing back to it.
  bool modified() const { return !m_states.empty() && m_states[m_at].id != m_savedId; }

  std::size_t states() const { return m_states.size(); }
  // Counts every event, so that a front end knows when to say something new.
  unsigned long events() const { return m_events; }
  HistoryEvent lastEvent() const { return m_lastEvent; }
  // The step of the last record, undo or redo.
  const HistoryStep& lastStep() const { return m_lastStep; }

 private:
  struct State {
    std::shared_ptr<const PathTable> paths;
    std::shared_ptr<const Grid> grid;
    unsigned long id = 0;
    HistoryStep step;  // the command that led here
  };
  void happened(HistoryEvent event, const HistoryStep& step);

  std::vector<State> m_states;
  std::size_t m_at = 0;
  unsigned long m_nextId = 0;
  unsigned long m_savedId = 0;
  unsigned long m_events = 0;
  HistoryEvent m_lastEvent = HistoryEvent::None;
  HistoryStep m_lastStep;
  bool m_pathsMoved = false;
};

// Whether two tables, or two grids' texts, are the same.
bool sameTable(const PathTable& a, const PathTable& b);
bool sameCells(const Grid& a, const Grid& b);

}  // namespace tamrel
