// SPDX-License-Identifier: GPL-3.0-or-later
// Reading any bytes as a project into the path table and the tree: no crash, and the table
// and tree keep their invariants.
#include <cstdlib>

#include "FuzzWorkspace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamrel;
  fuzz::FuzzWorkspace f(data, size);
  f.ws.project.ProjFileFullName = fuzz::kProject;
  f.ws.project.ProjHomeDir = "/mem/";
  f.ws.RtfToArray();
  if (f.ws.paths.size() < 1 || f.ws.paths.size() > static_cast<std::size_t>(kMaxEntries)) std::abort();
  aSort(f.ws.paths, 0, true, f.ws.codePage(), f.prompter);
  f.ws.FillTree();
  // Every file node's key names a table entry whose path ends with the node's text.
  for (int i = 1; i <= f.ws.tree.count(); ++i) {
    const TreeNode& n = f.ws.tree.node(i);
    if (n.key.empty()) std::abort();
    if (n.key[0] == 'f') {
      const std::size_t k = static_cast<std::size_t>(std::atoi(n.key.c_str() + 1));
      if (k >= f.ws.paths.size()) std::abort();
      const std::string& path = f.ws.paths[k].path;
      if (path.size() < n.text.size() || path.compare(path.size() - n.text.size(), n.text.size(), n.text) != 0)
        std::abort();
    }
  }
  aSort(f.ws.paths, 1, false, f.ws.codePage(), f.prompter);
  for (std::size_t k = 0; k < f.ws.paths.size(); ++k)
    if (!f.ws.paths[k].empty && f.ws.paths[k].number != static_cast<int>(k)) std::abort();
  return 0;
}
