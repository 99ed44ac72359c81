// SPDX-License-Identifier: GPL-3.0-or-later
#include "TreeModel.h"

#include "Icons.h"
#include "QtPlatform.h"

namespace tamrel::gui {

// Serves the core tree to Qt's view without copying its nodes. Nodes are numbered from 1 and a
// model index carries that number as its internal id, so 0 means no node. reload() collects the
// nodes without a parent, which index() and rowCount() use for the invalid parent; below them the
// child lists come from the tree itself. It has to run after the tree changes, or the view keeps
// rows of the old one.
void TreeModel::reload() {
  beginResetModel();
  m_topLevel.clear();
  for (int i = 1; i <= m_tree.count(); ++i)
    if (m_tree.node(i).parent == 0) m_topLevel.push_back(i);
  endResetModel();
}

QModelIndex TreeModel::indexOfNode(int nodeIndex) const {
  if (nodeIndex < 1 || nodeIndex > m_tree.count()) return {};
  const TreeNode& node = m_tree.node(nodeIndex);
  // The node's stored place must equal its position in the list that index() reads, since Qt
  // expects both ways to an item to give the same index.
  return createIndex(node.place, 0, static_cast<quintptr>(nodeIndex));
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  const std::vector<int>& children = parent.isValid() ? m_tree.children(nodeOf(parent)) : m_topLevel;
  if (row >= static_cast<int>(children.size())) return {};
  return createIndex(row, 0, static_cast<quintptr>(children[static_cast<std::size_t>(row)]));
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
  const int node = nodeOf(child);
  if (node < 1 || node > m_tree.count()) return {};
  // A top-level node has parent 0, for which indexOfNode() gives the invalid index that Qt takes
  // as the root.
  return indexOfNode(m_tree.node(node).parent);
}

int TreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(m_topLevel.size());
  if (parent.column() != 0) return 0;
  return static_cast<int>(m_tree.children(nodeOf(parent)).size());
}

int TreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TreeModel::data(const QModelIndex& index, int role) const {
  const int node = nodeOf(index);
  if (node < 1 || node > m_tree.count()) return {};
  switch (role) {
    case Qt::DisplayRole: return decoded(m_tree.node(node).text, *m_codePage);
    case Qt::DecorationRole: return treeIcon(m_tree.node(node).image);
    default: return {};
  }
}

}  // namespace tamrel::gui
