// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout, whatever toolkit draws it: every control's design place in twips
// with its container, kind, caption and place in the tab order; the resize rule, a function
// from the client size to every control's place; and the SQL grid's column widths that
// follow the window's width. A binding creates its controls from kControls, converts the
// places to pixels and applies them after each resize().
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sql/GridColumns.h"
#include "text/Messages.h"

namespace tamrel {
class Grid;
}

namespace tamrel::presentation {

// The design client area of the main window, in twips.
inline constexpr int kClientWidth = 9180;
inline constexpr int kClientHeight = 5595;

struct TwipRect {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
  friend bool operator==(const TwipRect&, const TwipRect&) = default;
};

enum class ControlKind {
  TabContainer,   // SSTab1: its pages fill it below the tab captions
  TabPage,        // a page of SSTab1; no place of its own
  Frame,          // a frame without a caption
  CaptionFrame,   // a frame whose caption sits on its border
  Tree,
  Grid,
  TextBox,
  CellEditor,     // the grid's in-place editor: a text box over the edited cell
  Label,          // sized to its text: only the left and top of its place count
  TextArea,       // a label with a size of its own; its text wraps inside it
  Button,
  PictureButton,  // a button that shows an image and a tooltip, no caption
  CheckBox,       // its caption wraps inside its place
  ProgressBar,
};

// The face a control is drawn in: the window's (an 8-point face) or a larger bold Arial.
enum class Face { Window, ArialBold };

// What one control's place gains per twip of window width (dW) and height (dH).
struct ResizeShare {
  double leftPerWidth = 0, widthPerWidth = 0, topPerHeight = 0, heightPerHeight = 0;
};

struct ControlDesign {
  std::string_view name;       // the control's name (the Qt window's objectName)
  std::string_view container;  // the control it lies in; empty: the window itself
  ControlKind kind;
  // Inside the container. On a tab page the place is measured from the tabbed container's
  // corner, its tab captions included.
  TwipRect place;
  int tabIndex = -1;           // its place in the tab order; -1: Tab never stops there
  // The caption and the tooltip as the catalog's texts, shown in the window's language;
  // a caption that is the same in every language is `text` (ASCII). None: no such text.
  std::optional<MessageId> caption;
  std::optional<MessageId> toolTip;
  std::string_view text;
  ResizeShare share;
  bool hidden = false;         // shown only at times (the editor, the copy's progress)
  Face face = Face::Window;
};

// Every control of the main window, containers before what they hold.
extern const std::span<const ControlDesign> kControls;

// The control of that name; nullptr when there is none.
const ControlDesign* findControl(std::string_view name);
// Its index in kControls; nullopt when there is none.
std::optional<std::size_t> controlIndex(std::string_view name);
// The controls that Tab stops at, in the order it does.
std::vector<const ControlDesign*> tabOrder();

// The size memory: the smallest and the last width and height of the client area, whole
// twips, 0 before the first resize.
struct SizeMemory {
  int minWidth = 0, minHeight = 0, lastWidth = 0, lastHeight = 0;
};

// What a resize asks of the binding.
struct ResizeOutcome {
  // The first resize: the binding keeps this size as the window's smallest from now on.
  bool first = false;
  // The window was made smaller than its first size: the binding resizes it to
  // width x height (the places are already laid out for that size).
  bool sizeBack = false;
  int width = 0, height = 0;
  // Some control's place changed: the binding applies places() again.
  bool moved = false;
};

class MainLayout {
 public:
  MainLayout();

  // The window's client area is now width x height twips (also when it is first shown).
  // Every control's place becomes its design place plus its share of the change from the
  // first size; never smaller than that first size.
  ResizeOutcome resize(int width, int height);

  const SizeMemory& sizeMemory() const { return m_size; }
  // The places, by the index of the control in kControls.
  std::span<const TwipRect> places() const { return m_places; }
  // The place of the control of that name; an empty rectangle for an unknown name.
  TwipRect place(std::string_view name) const;
  // The grid's width in twips now: what its loading shares among the columns.
  int gridWidth() const;

  // ---- the SQL grid's columns
  // The narrowest a column may become when the window narrows, in twips (the binding
  // converts its smallest sound width in pixels).
  void setSmallestColumn(int twips) { m_smallestColumn = twips; }
  // Takes the widths that the grid's loading gave its columns (those that differ from the
  // widths last given) as their starting points at the present width; true when any did.
  bool adoptLoadedColumns(const Grid& grid);
  // Gives the grid the column widths for the present width: each resized column its
  // starting width plus its share of the window's change of width since, never narrower
  // than the smallest; growing back returns every column exactly where it was.
  void applyColumns(Grid& grid);
  // The width that column c has now (the loading's or the resized one).
  int columnWidth(int c) const { return m_shown[static_cast<std::size_t>(c)]; }

  // Counts every change of a place or of a column width, for a binding's refresh.
  unsigned long revision() const { return m_revision; }

 private:
  void layOut();

  SizeMemory m_size;
  std::vector<TwipRect> m_places;
  // Per column: the width it started from, the window width it started at, and the width
  // given to the grid last.
  std::array<int, kGridColumns> m_start{};
  std::array<int, kGridColumns> m_startWindowWidth{};
  std::array<int, kGridColumns> m_shown{};
  int m_smallestColumn = 0;
  unsigned long m_revision = 0;
};

}  // namespace tamrel::presentation
