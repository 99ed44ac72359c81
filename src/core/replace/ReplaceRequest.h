// SPDX-License-Identifier: GPL-3.0-or-later
// A replacement of paths as a value: which entries (a directory node, every directory of the
// project, a file node, or a file node with its same-named companions), the old and the new
// text, and whether the data files are copied. The window builds one from its boxes, the
// command line from its arguments, the tests directly; Workspace::replace carries it out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamrel {

class CodePage;
class Tree;

// What CopyFiles does with the files of a replaced path: copy them at all, and write over a
// target that already exists.
struct CopyOptions {
  bool copy = false;
  bool overwrite = false;
};

enum class ReplaceScope {
  Directory,          // the entries of one directory node
  WholeProject,       // the entries of every directory node that has files
  File,               // the entries of one file node
  FileWithSameNames,  // that node and its siblings with the same base name
};

struct ReplaceRequest {
  ReplaceScope scope = ReplaceScope::Directory;
  // The tree node the replacement starts from: a directory node for the directory scopes, a
  // file node for the file scopes.
  int node = 0;
  std::string oldPath, newPath;  // in the project's code page
  CopyOptions copy;
  // The directory scopes change the extension entries (.avx, which the tree leaves out) of
  // the directories they cover too.
  bool extensions = false;

  // Copying a file copies its whole family, so the same-named files are replaced with it.
  void setCopy(CopyOptions options);

  // The requests that a click on a node found by its text makes, as the boxes then read:
  // the old path is the node's own text (the directory, or the directory and the file name),
  // and a directory's new path gets the closing "/" that the new-path box adds. Nothing when
  // the tree has no such node. Texts are compared ignoring case in the project's code page.
  // The directory node whose text equals `oldDirectory` ignoring case.
  static std::optional<ReplaceRequest> forDirectoryText(const Tree& tree, std::string_view oldDirectory,
                                                        std::string newPath, const CodePage& codePage);
  // The file node whose directory text followed by its own text equals `oldFile` ignoring case.
  static std::optional<ReplaceRequest> forFileText(const Tree& tree, std::string_view oldFile, std::string newPath,
                                                   const CodePage& codePage);
  // Every directory of the project (from its first directory node), with `oldPath` as given.
  static std::optional<ReplaceRequest> forWholeProject(const Tree& tree, std::string oldPath, std::string newPath);
};

}  // namespace tamrel
