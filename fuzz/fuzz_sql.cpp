// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the SQL table objects of any bytes: no crash; the sequence numbers run 1 to N and
// the grid remembers exactly the rows it loaded.
#include <cstdlib>
#include <string>

#include "FuzzWorkspace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamrel;
  fuzz::FuzzWorkspace f(data, size);
  f.ws.project.ProjFileFullName = fuzz::kProject;
  f.ws.FillSQLGrid();
  const Grid& g = f.ws.grid;
  if (g.rows() < 2 || g.cols() != 6) std::abort();
  const int loaded = g.loadedObjects();
  if (loaded > 0 && g.rows() != loaded + 1) std::abort();
  for (int r = 1; r <= loaded; ++r)
    if (g.textMatrix(r, 1) != std::to_string(r)) std::abort();
  f.ws.FillSQLGrid();  // pressing "SQL" again gives the same grid
  if (f.ws.grid.loadedObjects() != loaded) std::abort();
  return 0;
}
