// SPDX-License-Identifier: GPL-3.0-or-later
// How the SQL grid's width is shared among its six columns (the fixed column, the sequence
// numbers, SELECT, FROM, WHERE and the connect string): the widths the loading gives them,
// and the part of a later change of the grid's width that each one takes.
#pragma once

#include <cmath>

namespace tamrel {

inline constexpr int kGridColumns = 6;

// Tenths of the grid's width that the loading gives each column.
inline constexpr double kLoadedColumnTenths[kGridColumns] = {0.3, 0.5, 3, 3, 1, 2};

// The column's width after a loading into a grid `gridWidth` twips wide, rounded to the
// nearest twip (halves to even).
inline int loadedColumnWidth(int gridWidth, int column) {
  return static_cast<int>(std::nearbyint(gridWidth * kLoadedColumnTenths[column] / 10));
}

// The share of the grid's change of width that each column takes: the SQL text half, the
// connect string three tenths, the kind one tenth.
inline constexpr double kColumnResizeShares[kGridColumns] = {0, 0, 0.5, 0.3, 0.1, 0};

}  // namespace tamrel
