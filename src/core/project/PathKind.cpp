// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/PathKind.h"

#include "project/PathLookup.h"
#include "text/CodePage.h"
#include "text/PathText.h"

namespace tamrel {

// Judged from the text alone, without asking the disk: a file whose name has no dot counts as a
// directory.
PathKind pathKind(std::string_view path, const CodePage& codePage) {
  const std::size_t sep = lastSeparatorAt(path);
  const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  if (!leadingVariable(path).empty() && name.size() == path.size() - 1) return PathKind::Directory;  // "$HOME"
  const std::size_t dot = name.find('.');
  // A closing separator leaves the name empty, so "data/" ends here too, as does an empty path.
  if (dot == std::string_view::npos) return PathKind::Directory;
  return equalsIgnoreCase(name.substr(dot + 1), "avx", codePage) ? PathKind::Extension : PathKind::Data;
}

bool isExtensionPath(std::string_view path, const CodePage& codePage) {
  return pathKind(path, codePage) == PathKind::Extension;
}

}  // namespace tamrel
