// SPDX-License-Identifier: GPL-3.0-or-later
#include "replace/ReplaceRequest.h"

#include "text/PathRules.h"
#include "text/PathText.h"
#include "tree/Tree.h"

namespace tamrel {

// Reads the scope, so it must be called once the scope is set. It only widens: a later call with
// copying off leaves FileWithSameNames in place.
void ReplaceRequest::setCopy(CopyOptions options) {
  copy = options;
  if (copy.copy && scope == ReplaceScope::File) scope = ReplaceScope::FileWithSameNames;
}

namespace {

// The first node of `kind` that `matches` accepts, 0 when there is none.
template <typename Matches>
int firstNode(const Tree& tree, NodeKind kind, Matches matches) {
  // Node numbers start at 1, which leaves 0 free to mean none; when several nodes fit, the lowest
  // number wins.
  for (int i = 1; i <= tree.count(); ++i)
    if (nodeKindExact(tree.node(i).key) == kind && matches(tree.node(i))) return i;
  return 0;
}

// Turns a node of 0 into no request and closes only the new path with a slash; the old path stays
// as given. Both copy flags start off.
std::optional<ReplaceRequest> directoryRequest(int node, ReplaceScope scope, std::string oldPath, std::string newPath) {
  if (node == 0) return std::nullopt;
  addClosingSlash(newPath);
  return ReplaceRequest{scope, node, std::move(oldPath), std::move(newPath), {}};
}

}  // namespace

std::optional<ReplaceRequest> ReplaceRequest::forDirectoryText(const Tree& tree, std::string_view oldDirectory,
                                                               std::string newPath, const CodePage& codePage) {
  int node = firstNode(tree, NodeKind::Directory,
                       [&](const TreeNode& n) { return equalsIgnoreCase(n.text, oldDirectory, codePage); });
  // A directory node of a path without a separator ("$HOME") has none at its end either:
  // OLD closed with "/", as a directory path is, names it too.
  if (node == 0 && !oldDirectory.empty() && oldDirectory.back() == '/') {
    const std::string_view open = oldDirectory.substr(0, oldDirectory.size() - 1);
    // For "$HOME/" this looks for "$HOME". Nodes that end in a slash are passed over, so "maps//"
    // does not match the node "maps/".
    node = firstNode(tree, NodeKind::Directory, [&](const TreeNode& n) {
      return !n.text.empty() && n.text.back() != '/' && equalsIgnoreCase(n.text, open, codePage);
    });
  }
  // The node's own text becomes the old path, not the caller's spelling. The test of node is
  // needed here because this argument is built before directoryRequest can turn 0 away.
  return directoryRequest(node, ReplaceScope::Directory, node ? tree.node(node).text : std::string(),
                          std::move(newPath));
}

std::optional<ReplaceRequest> ReplaceRequest::forFileText(const Tree& tree, std::string_view oldFile,
                                                          std::string newPath, const CodePage& codePage) {
  const int node = firstNode(tree, NodeKind::File, [&](const TreeNode& n) {
    // The parent is tested first because its text is read next.
    return n.parent != 0 && equalsIgnoreCase(tree.node(n.parent).text + n.text, oldFile, codePage);
  });
  if (node == 0) return std::nullopt;
  const TreeNode& n = tree.node(node);
  return ReplaceRequest{ReplaceScope::File, node, tree.node(n.parent).text + n.text, std::move(newPath), {}};
}

std::optional<ReplaceRequest> ReplaceRequest::forWholeProject(const Tree& tree, std::string oldPath,
                                                              std::string newPath) {
  // The first directory node is only a starting point: Workspace::replaceEntries goes up to its
  // parent and walks the directories from there.
  const int node = firstNode(tree, NodeKind::Directory, [](const TreeNode&) { return true; });
  return directoryRequest(node, ReplaceScope::WholeProject, std::move(oldPath), std::move(newPath));
}

}  // namespace tamrel
