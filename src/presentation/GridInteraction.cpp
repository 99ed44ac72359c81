// SPDX-License-Identifier: GPL-3.0-or-later
#include "GridInteraction.h"

#include <algorithm>

#include "text/CodePage.h"

namespace tamrel::presentation {

namespace {

// The virtual-key codes the grid and its editor know.
struct KeyCode {
  int virtualKey;
  GridKey key;
};
constexpr KeyCode kKeyCodes[] = {
    {9, GridKey::Tab}, {13, GridKey::Enter}, {27, GridKey::Escape}, {113, GridKey::F2}, {116, GridKey::F5}, {117, GridKey::F6},
};
constexpr int kKeyA = 65;

// UTF-8 to code points and back; a byte that starts no sequence stands for itself.
std::u32string codePoints(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    char32_t cp = length == 1 ? b : b & (0x7F >> length);
    int taken = 1;
    for (; taken < length && i + static_cast<std::size_t>(taken) < utf8.size(); ++taken) {
      const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(taken)]);
      if ((next & 0xC0) != 0x80) break;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (taken < length) cp = b, taken = 1;
    out.push_back(cp);
    i += static_cast<std::size_t>(taken);
  }
  return out;
}

std::string utf8Of(std::u32string_view text) {
  std::string out;
  for (const char32_t cp : text) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// The blanks that end a tooltip's line and are dropped around its lines.
bool isBlank(char32_t c) {
  return (c >= 9 && c <= 13) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u32string_view trimmed(std::u32string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool plainTab(GridKey key, KeyModifiers modifiers) { return key == GridKey::Tab && !modifiers.control && !modifiers.alt; }

}  // namespace

GridKey keyOf(int virtualKey, KeyModifiers modifiers) {
  if (virtualKey == kKeyA && modifiers.control && !modifiers.alt && !modifiers.shift) return GridKey::SelectAll;
  for (const KeyCode& code : kKeyCodes)
    if (code.virtualKey == virtualKey) return code.key;
  return GridKey::Other;
}

std::string shownCellText(const Grid& grid, const CodePage& codePage, int row, int col) {
  return (isFixedCell(row, col) ? kWindows1251 : codePage).toUtf8(grid.textMatrix(row, col));
}

std::string boundedToolTip(std::string_view utf8) {
  std::u32string text = codePoints(utf8);
  if (text.size() > kToolTipChars) {
    text.resize(kToolTipChars - 1);
    text.push_back(U'\u2026');
  }
  std::u32string_view rest = text;
  std::u32string lines;
  while (rest.size() > kToolTipLine) {
    // The last blank at or before the line's end; a word longer than a line is broken inside.
    std::size_t cut = rest.substr(0, kToolTipLine + 1).find_last_of(U' ');
    if (cut == std::u32string_view::npos || cut == 0) cut = kToolTipLine;
    lines.append(rest.substr(0, cut));
    lines.push_back(U'\n');
    rest = trimmed(rest.substr(cut));
  }
  lines.append(rest);
  return utf8Of(lines);
}

// ---------------------------------------------------------------- the selection

void GridInteraction::viewSelectionChanged(CellPos current, std::span<const CellBlock> ranges) {
  // Fixed cells are never current in the grid; clicking one leaves the current cell alone.
  Grid& g = m_ws.grid;
  if (current.row < 0 || current.col < 0 || current.row >= g.rows() || current.col >= g.cols() ||
      isFixedCell(current.row, current.col))
    return;
  // The block the user sees: the bounds of what is selected, the fixed cells left out (a
  // select-all takes them in), and the current cell alone when nothing around it is.
  CellBlock b;
  for (const CellBlock& range : ranges) {
    const int t = std::max(range.top, 1), l = std::max(range.left, 1);
    if (t > range.bottom || l > range.right) continue;
    if (b.empty()) {
      b = {t, l, range.bottom, range.right};
      continue;
    }
    b = {std::min(b.top, t), std::min(b.left, l), std::max(b.bottom, range.bottom), std::max(b.right, range.right)};
  }
  const int r = current.row, c = current.col;
  if (b.empty() || r < b.top || r > b.bottom || c < b.left || c > b.right) b = {r, c, r, c};
  const bool corner = (r == b.top || r == b.bottom) && (c == b.left || c == b.right);
  // The current cell is one corner of the grid's block; where the view's current cell is
  // none of them, the block runs from its top left corner.
  const int row = corner ? r : b.top, col = corner ? c : b.left;
  g.setRow(row);
  g.setCol(col);
  g.setRowSel(row == b.top ? b.bottom : b.top);
  g.setColSel(col == b.left ? b.right : b.left);
}

ShownSelection GridInteraction::shownSelection() const {
  const Grid& g = m_ws.grid;
  ShownSelection shown{{g.row(), g.col()}, {}};
  const CellBlock block{std::min(g.row(), g.rowSel()), std::min(g.col(), g.colSel()), std::max(g.row(), g.rowSel()),
                        std::max(g.col(), g.colSel())};
  const auto inside = [&g](int r, int c) { return r >= 0 && c >= 0 && r < g.rows() && c < g.cols(); };
  if (inside(block.top, block.left) && inside(block.bottom, block.right)) shown.block = block;
  return shown;
}

GridOutcome GridInteraction::selectAll() {
  Grid& g = m_ws.grid;
  GridOutcome outcome;
  outcome.consumed = true;
  if (g.rows() < 2 || g.cols() < 2) return outcome;
  g.setRow(1);
  g.setCol(1);
  g.setRowSel(g.rows() - 1);
  g.setColSel(g.cols() - 1);
  outcome.showSelection = true;
  return outcome;
}

// ---------------------------------------------------------------- the editor

GridOutcome GridInteraction::closeEditor(std::string_view editorText, bool escape, bool refocus) {
  GridOutcome outcome;
  if (!m_editor.open) return outcome;
  // Closing raises its own loss of focus, which must not close it a second time.
  if (m_closing) {
    outcome.refused = true;
    return outcome;
  }
  m_closing = true;
  const std::optional<std::string> bytes = m_ws.codePage().fromUtf8(editorText);
  if (!bytes && !escape) {
    m_ws.ask(Message(MessageId::CellNotInCodePage).utf8(std::string(m_ws.codePage().name())), Buttons::Ok, Icon::Exclamation);
    m_closing = false;
    outcome.refused = true;
    return outcome;
  }
  const CellPos cell = m_editor.cell;
  // Escape keeps what the cell holds; every other close writes the editor's text there.
  const bool closed = m_host.run([&](Workspace& ws) {
    if (!escape) ws.editSqlCell(cell.row, cell.col, *bytes);
  });
  if (closed) {
    m_editor.open = false;
    outcome.editorClosed = true;
    outcome.focusGrid = refocus;
  } else {
    outcome.refused = true;
  }
  m_closing = false;
  return outcome;
}

GridOutcome GridInteraction::commitEditor(std::string_view editorText) {
  return closeEditor(editorText, false, false);
}

GridOutcome GridInteraction::editorKey(GridKey key, KeyModifiers modifiers, std::string_view editorText) {
  if (key != GridKey::Enter && key != GridKey::Escape && !plainTab(key, modifiers)) return {};
  // Enter, Escape and Tab end the edit in the grid, which keeps the keyboard.
  GridOutcome outcome = closeEditor(editorText, key == GridKey::Escape, true);
  outcome.consumed = true;
  return outcome;
}

GridOutcome GridInteraction::editorLostFocus(std::string_view editorText, bool momentary) {
  if (momentary || m_host.busy()) return {};
  return closeEditor(editorText, false, false);
}

GridOutcome GridInteraction::cellScrolled(bool cellShown, std::string_view editorText, bool editorHasFocus) {
  if (!m_editor.open || m_closing || cellShown) return {};
  // The cell has scrolled out of sight: the edit ends there, keeping the text.
  GridOutcome outcome = closeEditor(editorText, false, editorHasFocus);
  if (outcome.refused) outcome.scrollToCell = true;
  return outcome;
}

GridOutcome GridInteraction::openOrSort(GridOutcome outcome) {
  Grid& g = m_ws.grid;
  // The edited cell is the current one, also when no editor opens.
  const CellPos at{g.row(), g.col()};
  const bool header = at.row == 0;
  bool opens = false;
  m_host.run([&](Workspace& ws) {
    m_editor.cell = at;
    opens = at.row >= 1 && at.col >= 2;
    // A double-click on the header row sorts ascending on the column below it.
    if (header && at.col >= 1) ws.sortSQL(0);
  });
  if (header && g.rows() > 1 && g.row() == 0) {
    // The header is never current: the column's first data cell is.
    g.setRow(1);
    g.setCol(at.col);
    outcome.showSelection = true;
  }
  if (opens) {
    m_editor.open = true;
    m_editor.text = m_ws.codePage().toUtf8(g.textMatrix(at.row, at.col));
    outcome.editorOpened = true;
  }
  return outcome;
}

GridOutcome GridInteraction::doubleClick(CellPos at, std::string_view editorText) {
  GridOutcome outcome;
  if (m_host.busy()) return outcome;
  // Column 0 is fixed: it never becomes current, and a double-click on it does nothing.
  Grid& g = m_ws.grid;
  if (at.col <= 0 || at.row < 0 || at.row >= g.rows() || at.col >= g.cols()) return outcome;
  // An open editor keeps its text in its own cell before a sort or another edit.
  if (m_editor.open) {
    outcome = closeEditor(editorText, false, false);
    if (outcome.refused) return outcome;
  }
  // The header row takes a double-click for the column below it; a data cell is the one
  // the user double-clicked, whatever the selection was before.
  if (at.row == 0 || g.row() != at.row || g.col() != at.col) {
    g.setRow(at.row);
    g.setCol(at.col);
  }
  return openOrSort(outcome);
}

GridOutcome GridInteraction::gridKey(GridKey key, KeyModifiers modifiers, std::string_view editorText) {
  GridOutcome outcome;
  if (m_editor.open) {
    outcome = closeEditor(editorText, false, false);
    if (outcome.refused) {
      outcome.consumed = true;
      return outcome;
    }
  }
  Grid& g = m_ws.grid;
  switch (key) {
    case GridKey::SelectAll: {
      GridOutcome all = selectAll();
      all.editorClosed = outcome.editorClosed;
      return all;
    }
    case GridKey::Tab: {
      if (modifiers.control || modifiers.alt) return outcome;
      // Tab walks the cells row by row; past the last one (or before the first) it leaves
      // the grid.
      outcome.consumed = true;
      const bool next = !modifiers.shift;
      const int r = g.row(), c = g.col();
      const bool atEnd = next ? r >= g.rows() - 1 && c >= g.cols() - 1 : r <= 1 && c <= 1;
      const bool none = r < 0 || c < 0 || r >= g.rows() || c >= g.cols();
      if (none || atEnd) {
        outcome.leaveGrid = next ? 1 : -1;
        return outcome;
      }
      if (next)
        outcome.moveCurrent = c + 1 < g.cols() ? CellPos{r, c + 1} : CellPos{r + 1, 1};
      else
        outcome.moveCurrent = c > 1 ? CellPos{r, c - 1} : CellPos{r - 1, g.cols() - 1};
      return outcome;
    }
    case GridKey::F2:
      outcome.consumed = true;
      if (m_host.busy()) return outcome;
      return openOrSort(outcome);
    case GridKey::F5:
    case GridKey::F6:
      // The current cell's text, even an empty one or a sequence number, into the box.
      outcome.consumed = true;
      m_host.run([&](Workspace&) { (key == GridKey::F5 ? m_host.findText() : m_host.replaceText()) = g.text(); });
      return outcome;
    default: return outcome;
  }
}

}  // namespace tamrel::presentation
