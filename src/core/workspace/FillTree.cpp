// SPDX-License-Identifier: GPL-3.0-or-later
// Building the tree from the path table: the root, one node for every directory (all children
// of the root), and under each the files, with icons by type and missing files in sight.
#include <string>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathRules.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

void Workspace::FillTree() {
  Progress& progress = m_platform.progress;
  FileSystem& fs = m_platform.fileSystem;
  const int n = static_cast<int>(paths.size());
  progress.start(n);
  tree.clear();
  // Room for exactly as many nodes as the build can make: the root, a node for the first
  // directory and for each change of directory from one entry to the next (a directory met
  // again keeps its node, and entries that get no node change nothing more than they would
  // in sequence; one more where the first path is too long to give the first directory),
  // and one for each file.
  std::size_t nodes = 3 + paths.size();
  std::string_view before = splitDirectoryAndName(paths[0].path).directory;
  for (std::size_t i = 1; i < paths.size(); ++i) {
    const std::string_view dir = splitDirectoryAndName(paths[i].path).directory;
    // Texts equal but for case have the same length in a code page of one byte a character.
    if (dir.size() != before.size() || !equalsIgnoreCase(dir, before, codePage())) ++nodes;
    before = dir;
  }
  tree.reserve(nodes);
  tree.reserveFiles(paths.size());
  const int root = tree.add(0, std::string(kRootKey), project.ProjFileFullName, static_cast<int>(Image::root));
  const std::string firstDir =
      paths[0].path.size() > static_cast<std::size_t>(kMax16) ? std::string() : DirName(paths[0].path);
  // The node of the directory that the files are being added to.
  int dirNode = tree.add(root, directoryKey(firstDir, codePage()), firstDir, static_cast<int>(Image::clsfold));
  // The previous entry's directory and file name, as views into the table's paths.
  std::string_view prevDir = firstDir;
  std::string_view prevFile;
  int lastAdded = tree.count();
  bool exists = false;
  int icon = 0;
  bool reportedLongPath = false;

  // Adds a node; a failure other than a duplicate key is shown and the build goes on. The
  // result is the new node's Index, or -1, which the store refuses as a parent.
  auto added = [&](auto&& add) {
    try {
      return lastAdded = add();
    } catch (const Failure& f) {
      if (f.number != failure::kDuplicateKey)
        ask(Message(MessageId::TreeAddFailed).failure(f).number(f.number), Buttons::Ok, Icon::None);
    }
    return -1;
  };
  auto addFileNode = [&](int entry, std::string_view text) {
    added([&] { return tree.addFile(dirNode, entry, text, icon); });
  };

  std::string lookup;
  for (int i = 0; i < n; ++i) {
    progress.set(i);
    const std::string& path = paths[static_cast<std::size_t>(i)].path;
    if (path.size() > static_cast<std::size_t>(kMax16)) {
      // Positions in such a path overflow the 16-bit counters: the entry gets no node.
      if (!reportedLongPath)
        ask(Message(MessageId::PathTooLongForTree).text(path.substr(0, 200)), Buttons::Ok, Icon::Exclamation);
      reportedLongPath = true;
      continue;
    }
    const auto [dir, file] = splitDirectoryAndName(path);
    const bool dotless = file.find('.') == std::string_view::npos;
    const std::string_view ext = afterFirstDotOrName(file);
    if (ext == "avx" || file == "$HOME") continue;

    try {
      if (path.empty() || path[0] != '$' || variables.empty()) {
        if (isAbsolutePath(path)) {
          exists = fs.findsAny(path, dotless);
        } else {
          lookup.assign(project.ProjHomeDir).append(path);
          exists = fs.findsAny(lookup, dotless);
        }
      } else {
        exists = fs.findsAny(lookupPath(path).path, dotless);
      }
    } catch (const Failure&) {
      // The search itself failed: the entry keeps the result of the one before.
    }
    if (exists) {
      const int image = imageIndexOfKey(ext);
      icon = image ? image : static_cast<int>(Image::other);
    } else if (!ext.empty()) {
      icon = static_cast<int>(Image::nofile);
    }

    if (!equalsIgnoreCase(dir, prevDir, codePage())) {
      std::string dirKey = directoryKey(dir, codePage());
      // A directory met again after another one keeps its first node, and its files go
      // there. File keys are new every time.
      if (const int met = tree.find(dirKey)) dirNode = met;
      else {
        // A copy for the lambda: clang 14 cannot capture a structured binding.
        std::string dirText(dir);
        dirNode = added([&] { return tree.add(root, std::move(dirKey), std::move(dirText), static_cast<int>(Image::clsfold)); });
      }
      if (!file.empty()) addFileNode(i, file);
    } else if (!file.empty() && !equalsIgnoreCase(file, prevFile, codePage())) {
      addFileNode(i, file);
    }
    prevDir = dir;
    prevFile = file;
    if (!exists) tree.ensureVisible(lastAdded);
  }
  progress.finish();
  tree.selected = 1;
  ++tree.builds;
}

}  // namespace tamrel
