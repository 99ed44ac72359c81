// SPDX-License-Identifier: GPL-3.0-or-later
// The SQL grid as the user works it, whatever toolkit draws it: the block of cells that the
// view's selection makes (and back), the in-place cell editor's life, the keys, the Tab walk,
// the header's sort and select-all. The binding tells it what the user did, with the
// editor's text where that matters, and does what the returned GridOutcome says; the grid's
// contents are the workspace's (its commands run through the host). Texts the binding hands
// over or gets are UTF-8; the grid's cells are in the project's code page.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "workspace/Workspace.h"

namespace tamrel::presentation {

struct CellPos {
  int row = 0, col = 0;
  friend bool operator==(const CellPos&, const CellPos&) = default;
};

// A rectangle of cells, both corners included; empty when bottom < top or right < left.
struct CellBlock {
  int top = 0, left = 0, bottom = -1, right = -1;
  bool empty() const { return bottom < top || right < left; }
  friend bool operator==(const CellBlock&, const CellBlock&) = default;
};

// What the view shows: its current cell and the block selected around it.
struct ShownSelection {
  CellPos current;
  CellBlock block;  // empty: nothing selected
};

// The keys the grid and its editor tell apart. The binding names a key by its virtual-key
// code (keyOf, the one table) or, for select-all, by its toolkit's own shortcut.
enum class GridKey { Other, F2, F5, F6, Enter, Escape, Tab, SelectAll };

struct KeyModifiers {
  bool shift = false, control = false, alt = false;
};

// The key of a virtual-key code (Enter 13, Escape 27, Tab 9, F2 113, F5 116, F6 117, and
// A 65 with Control alone for select-all); Other for every other code.
GridKey keyOf(int virtualKey, KeyModifiers modifiers);

// The fixed cells: the header row 0 and column 0. They are drawn by the view's headers,
// never current, never selected, never edited.
inline bool isFixedCell(int row, int col) { return row == 0 || col == 0; }

// The text a cell shows, UTF-8: the fixed cells hold the program's own texts (in
// Windows-1251), the others the project's, in its code page.
std::string shownCellText(const Grid& grid, const CodePage& codePage, int row, int col);

// A long text as a tooltip shows it: at most kToolTipChars characters (an ellipsis marks a
// cut), broken into lines of at most kToolTipLine characters, at a blank where there is one.
// UTF-8 in and out; characters are counted as code points.
inline constexpr std::size_t kToolTipChars = 1000;
inline constexpr std::size_t kToolTipLine = 80;
std::string boundedToolTip(std::string_view utf8);

// What the grid needs from the window around it (the main window's model, or a test).
class GridHost {
 public:
  virtual ~GridHost() = default;
  // A command of the document, run through the window's protocol (the boxes committed, the
  // views refreshed afterwards); false when it did not run (another command runs).
  virtual bool run(const std::function<void(Workspace&)>& command) = 0;
  // Whether a command runs now (a copy, a box it asks): the grid then starts nothing.
  virtual bool busy() const = 0;
  // The find and replace boxes' texts, in the project's code page (F5 and F6 fill them).
  virtual std::string& findText() = 0;
  virtual std::string& replaceText() = 0;
};

// What the binding does after an event. Each field is a step, in this order.
struct GridOutcome {
  // The event was the model's: the view does not act on the key itself.
  bool consumed = false;
  // The editor could not close (its text does not fit the code page, said in a box): it
  // stays open; where the event was a command's start, the command does not run.
  bool refused = false;
  // The grid takes the keyboard (before the editor is hidden, so that the focus does not
  // pass to the next control).
  bool focusGrid = false;
  // The editor has closed: the binding hides it and puts it back at its design place.
  bool editorClosed = false;
  // The editor has opened over editor().cell: the binding scrolls the cell into sight, shows
  // the editor over it with editor().text selected, and gives it the keyboard.
  bool editorOpened = false;
  // The view's current cell moves there, the block with it (the Tab walk).
  std::optional<CellPos> moveCurrent;
  // The keyboard leaves the grid for the next (+1) or the previous (-1) control that takes it.
  int leaveGrid = 0;
  // The grid's block changed: the binding shows shownSelection().
  bool showSelection = false;
  // The edited cell is out of sight and the editor could not close: scroll it back.
  bool scrollToCell = false;
};

class GridInteraction {
 public:
  GridInteraction(Workspace& ws, GridHost& host) : m_ws(ws), m_host(host) {}

  // ---- the selection
  // The view's current cell and selected ranges changed: the grid's block becomes their
  // bounds, the fixed cells left out, with the current cell one of its corners (the top left
  // one when the view has none inside it). Nothing changes when the current cell is fixed.
  void viewSelectionChanged(CellPos current, std::span<const CellBlock> ranges);
  // The grid's current cell and block as the view is to show them.
  ShownSelection shownSelection() const;
  // Select-all: every data cell, from the top left one.
  GridOutcome selectAll();

  // ---- the editor
  struct Editor {
    bool open = false;
    CellPos cell;      // the edited cell: taken at every double-click and F2, read at closing
    std::string text;  // UTF-8: what the editor shows when it opens
  };
  const Editor& editor() const { return m_editor; }
  bool editorOpen() const { return m_editor.open; }

  // A double-click on a cell (row 0: the header over that column). With the editor open,
  // editorText is its text: the edit ends first.
  GridOutcome doubleClick(CellPos at, std::string_view editorText = {});
  // A key went down in the grid.
  GridOutcome gridKey(GridKey key, KeyModifiers modifiers, std::string_view editorText = {});
  // A key went down in the editor: Enter, Escape and Tab end the edit, the grid keeping
  // the keyboard; other keys are the editor's own typing.
  GridOutcome editorKey(GridKey key, KeyModifiers modifiers, std::string_view editorText);
  // The editor lost the keyboard. A moment's loss (a menu, a box, another window) is none.
  GridOutcome editorLostFocus(std::string_view editorText, bool momentary);
  // The view scrolled or its columns changed width while the editor is open: cellShown
  // says whether any of the edited cell is in sight. Out of sight the edit ends, keeping
  // the text; if it cannot end, the cell is scrolled back.
  GridOutcome cellScrolled(bool cellShown, std::string_view editorText, bool editorHasFocus);
  // Ends the edit before anything else happens (a button's command, a tab switch, a
  // reload): the editor's text is kept. refused: the command must not run.
  GridOutcome commitEditor(std::string_view editorText);
  // Ends the edit: Escape keeps the cell's text, anything else the editor's; with refocus
  // the grid takes the keyboard.
  GridOutcome closeEditor(std::string_view editorText, bool escape, bool refocus);

 private:
  GridOutcome openOrSort(GridOutcome outcome);

  Workspace& m_ws;
  GridHost& m_host;
  Editor m_editor;
  bool m_closing = false;
};

}  // namespace tamrel::presentation
