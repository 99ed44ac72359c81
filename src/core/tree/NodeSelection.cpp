// SPDX-License-Identifier: GPL-3.0-or-later
// What selecting a node does: both path boxes get the node's path, the labels name its kind,
// and only files may choose "same names".
#include "text/CodePage.h"
#include "text/PathRules.h"
#include "workspace/Workspace.h"

namespace tamrel {

void Workspace::nodeClick(int index) {
  if (index < 1 || index > tree.count()) return;
  tree.selected = index;
  const TreeNode& node = tree.node(index);
  const NodeKind kind = nodeKindExact(node.key);
  std::string path;
  if (kind == NodeKind::File) {
    path = (node.parent ? tree.node(node.parent).text : std::string()) + node.text;
    controls.Label1_0 = MessageId::LabelOldFile;
    controls.Label1_1 = MessageId::LabelNewFile;
    controls.ChkAllNamesEnabled = true;
  } else if (kind == NodeKind::Directory) {
    path = node.text;
    controls.Label1_0 = MessageId::LabelOldDirectory;
    controls.Label1_1 = MessageId::LabelNewDirectory;
    controls.ChkAllNamesEnabled = false;
  } else {
    path = project.ProjHomeDir;
    controls.Label1_0 = MessageId::LabelOldRoot;
    controls.Label1_1 = MessageId::LabelNewRoot;
    controls.ChkAllNamesEnabled = false;
  }
  controls.TxtOldPath = path;
  controls.TxtNewPath = path;
}

void Workspace::nodeCollapse(int index) {
  if (index < 1 || index > tree.count()) return;
  TreeNode& node = tree.node(index);
  node.expanded = node.key == kRootKey;
  ++tree.revision;
}

}  // namespace tamrel
