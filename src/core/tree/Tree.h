// SPDX-License-Identifier: GPL-3.0-or-later
// The keyed node store that the tree view shows: nodes in the order they were added (their
// Index, from 1, never changes), a key for each, parent and child links, and which nodes are
// expanded. Adding a key that exists fails with 35602 and adds nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tamrel {

// The ten images of the tree's image list, at indices 1 to 10.
enum class Image { dbf = 1, tif, nofile, mdb, other, shp, clsfold, glob, root, lt };
inline constexpr int kImageCount = 10;
// The image whose key equals the text, ignoring case; 0 when there is none.
int imageIndexOfKey(std::string_view key);
const char* imageKey(Image image);

// A node is kept small: a project's tree has a node for every file. Its children are in
// the store (Tree::children), since most nodes, the files, have none.
struct TreeNode {
  std::string key;
  std::string text;       // Windows-1251
  int parent = 0;         // Index of the parent, 0 for a top-level node
  int place = 0;          // its position among its parent's children (or the top-level nodes)
  int childList = -1;     // where its children are listed in the store; -1 for none yet
  std::int16_t image = 0; // 1-based image index, 0 for none
  bool expanded = false;
};

class Tree {
 public:
  // Adds a node under the node with Index parent (0 for a top-level node) and returns its
  // Index; a key that exists fails with 35602, a parent that does not with 35601.
  int add(int parent, std::string key, std::string text, int image);
  // A file node for table entry entryIndex under the node with Index parent: its key reads
  // "f <entryIndex>" like any other file key, but is stored by number without being parsed.
  int addFile(int parent, int entryIndex, std::string_view text, int image);
  // Room for the file keys of a table of that many entries, so that adding them never regrows.
  // The slots are made at once: an empty slot reads as no node, as a missing one does.
  void reserveFiles(std::size_t entries) {
    if (m_byFileIndex.size() < entries) m_byFileIndex.resize(entries, 0);
  }
  void clear();
  void reserve(std::size_t nodes) { m_nodes.reserve(nodes); }
  int count() const { return static_cast<int>(m_nodes.size()); }
  const TreeNode& node(int index) const { return m_nodes.at(static_cast<std::size_t>(index - 1)); }
  TreeNode& node(int index) { return m_nodes.at(static_cast<std::size_t>(index - 1)); }
  // The Index of the node with that key, 0 when there is none.
  int find(std::string_view key) const;
  // Expands every ancestor of the node.
  void ensureVisible(int index);

  // The Indices of the node's children, in the order added.
  const std::vector<int>& children(int index) const;

  // Sibling walks over Indices; 0 where there is none.
  int firstChild(int index) const;
  int nextSibling(int index) const;
  int previousSibling(int index) const;

  int selected = 0;  // Index of the selected node, 0 for none
  // Counts every rebuild and change, so that a view knows when to reset itself.
  unsigned long revision = 0;
  // Counts the times the tree was built anew from the table (its root then selected).
  unsigned long builds = 0;

 private:
  // Appends an empty node under parent (already checked) and links it; returns its Index.
  int place(int parent);
  int siblingOffset(int index, int delta) const;
  const std::vector<int>& siblings(int index) const;

  std::vector<TreeNode> m_nodes;
  std::vector<int> m_topLevel;
  // The child lists of the nodes that have children, each node's at its childList.
  std::vector<std::vector<int>> m_childLists;
  // File keys ("f" , a space, a table index) are kept by their number; all other keys hashed.
  std::vector<int> m_byFileIndex;
  // Looked up by string_view, without a string made for every search.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, int, KeyHash, std::equal_to<>> m_byKey;
};

}  // namespace tamrel
