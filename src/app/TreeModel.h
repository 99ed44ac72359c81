// SPDX-License-Identifier: GPL-3.0-or-later
// The tree view's model: a thin view of the core Tree, where an item's internal id is the
// node's Index. Rebuilt in one reset after each build of the tree.
#pragma once

#include <QAbstractItemModel>
#include <vector>

#include "text/CodePages.h"
#include "tree/Tree.h"

namespace tamrel::gui {

class TreeModel final : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TreeModel(const Tree& tree, QObject* parent = nullptr) : QAbstractItemModel(parent), m_tree(tree) {}

  // The tree was rebuilt or changed: everything is read anew.
  void reload();
  // The code page that the node texts are in (the workspace's).
  void setCodePage(const CodePage& codePage) { m_codePage = &codePage; }
  // The model index of the node with that Index (invalid for 0).
  QModelIndex indexOfNode(int nodeIndex) const;
  static int nodeOf(const QModelIndex& index) { return index.isValid() ? static_cast<int>(index.internalId()) : 0; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const Tree& m_tree;
  const CodePage* m_codePage = &kWindows1251;
  std::vector<int> m_topLevel;  // the top-level nodes' Indices, in the order added
};

}  // namespace tamrel::gui
