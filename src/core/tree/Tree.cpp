// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/Tree.h"

#include <array>
#include <charconv>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathRules.h"
#include "text/PathText.h"

namespace tamrel {
namespace {
// The order is a rule: position i holds the key of image index i + 1, so "dbf" at 0 is Image::dbf
// (1) and "lt" at 9 is Image::lt (10). An enumerator added or moved needs the same change here.
constexpr std::array<const char*, kImageCount> kImageKeys = {"dbf",     "tif",  "nofile", "mdb",  "other",
                                                             "shp",     "clsfold", "glob", "root", "lt"};
}

int imageIndexOfKey(std::string_view key) {
  for (int i = 0; i < kImageCount; ++i)
    if (equalsIgnoreCase(key, kImageKeys[static_cast<std::size_t>(i)], kFormatWords)) return i + 1;
  return 0;
}

// Takes enumerators only: the index is not range-checked, and a node's 0 for "no image" has no
// key.
const char* imageKey(Image image) { return kImageKeys[static_cast<std::size_t>(static_cast<int>(image) - 1)]; }

// Both checks come before place(), so a refused node leaves no trace in the store. The key is
// tested first: a duplicate under a bad parent fails as a duplicate.
int Tree::add(int parent, std::string key, std::string text, int image) {
  const long fileIndex = fileKeyIndex(key);
  const bool exists = fileIndex >= 0 ? static_cast<std::size_t>(fileIndex) < m_byFileIndex.size() &&
                                           m_byFileIndex[static_cast<std::size_t>(fileIndex)] != 0
                                     : m_byKey.find(std::string_view(key)) != m_byKey.end();
  if (exists) throw Failure(failure::kDuplicateKey, Message(MessageId::FailDuplicateKey), "TreeView");
  if (parent < 0 || parent > count()) throw Failure(35601, Message(MessageId::FailElementNotFound), "TreeView");
  const int index = place(parent);
  TreeNode& n = m_nodes.back();
  n.key = std::move(key);
  n.text = std::move(text);
  n.image = static_cast<std::int16_t>(image);
  if (const long f = fileIndex; f >= 0) {
    // File numbers may arrive in any order: 7 coming first makes slots 0 to 7, and 0 to 6 keep the
    // 0 that reads as no node.
    if (static_cast<std::size_t>(f) >= m_byFileIndex.size()) m_byFileIndex.resize(static_cast<std::size_t>(f) + 1, 0);
    m_byFileIndex[static_cast<std::size_t>(f)] = index;
  } else {
    // The key was moved into the node above, so the map copies it from there.
    m_byKey.emplace(n.key, index);
  }
  return index;
}

int Tree::addFile(int parent, int entryIndex, std::string_view text, int image) {
  const std::size_t f = static_cast<std::size_t>(entryIndex);
  // A negative number must be refused before f is used, since the cast has turned it into a huge
  // slot number.
  if (entryIndex < 0) throw Failure(35601, Message(MessageId::FailElementNotFound), "TreeView");
  if (f < m_byFileIndex.size() && m_byFileIndex[f] != 0)
    throw Failure(failure::kDuplicateKey, Message(MessageId::FailDuplicateKey), "TreeView");
  if (parent < 0 || parent > count()) throw Failure(35601, Message(MessageId::FailElementNotFound), "TreeView");
  const int index = place(parent);
  TreeNode& n = m_nodes.back();
  n.key = fileKey(entryIndex);
  n.text = std::string(text);
  n.image = static_cast<std::int16_t>(image);
  if (f >= m_byFileIndex.size()) m_byFileIndex.resize(f + 1, 0);
  m_byFileIndex[f] = index;
  return index;
}

int Tree::place(int parent) {
  const int index = count() + 1;
  std::vector<int>* sibs = &m_topLevel;
  if (parent) {
    // This reference serves only until the node is appended below, which may move all nodes. sibs
    // stays good, as it points into other vectors.
    TreeNode& p = m_nodes[static_cast<std::size_t>(parent - 1)];
    if (p.childList < 0) {
      p.childList = static_cast<int>(m_childLists.size());
      m_childLists.emplace_back();
    }
    sibs = &m_childLists[static_cast<std::size_t>(p.childList)];
  }
  TreeNode& n = m_nodes.emplace_back();
  n.parent = parent;
  // Taken before the push, so it counts from 0: a third child gets 2.
  n.place = static_cast<int>(sibs->size());
  sibs->push_back(index);
  ++revision;
  return index;
}

void Tree::clear() {
  m_nodes.clear();
  m_byKey.clear();
  // The slots made by reserveFiles go too, so room is reserved after clearing, not before.
  m_byFileIndex.clear();
  m_topLevel.clear();
  m_childLists.clear();
  selected = 0;
  ++revision;
}

int Tree::find(std::string_view key) const {
  if (const long f = fileKeyIndex(key); f >= 0)
    return static_cast<std::size_t>(f) < m_byFileIndex.size() ? m_byFileIndex[static_cast<std::size_t>(f)] : 0;
  auto it = m_byKey.find(key);
  return it == m_byKey.end() ? 0 : it->second;
}

void Tree::ensureVisible(int index) {
  // The walk starts at the parent: the node's own expanded flag stays as it was.
  for (int p = node(index).parent; p != 0; p = node(p).parent) node(p).expanded = true;
  ++revision;
}

const std::vector<int>& Tree::children(int index) const {
  // One shared empty list lets a childless node return a reference too. A returned list is not to
  // be held across an add, which may move the lists.
  static const std::vector<int> none;
  const int list = node(index).childList;
  return list < 0 ? none : m_childLists[static_cast<std::size_t>(list)];
}

const std::vector<int>& Tree::siblings(int index) const {
  const int parent = node(index).parent;
  return parent ? children(parent) : m_topLevel;
}

int Tree::siblingOffset(int index, int delta) const {
  if (index < 1 || index > count()) return 0;
  const auto& sibs = siblings(index);
  // The stored place spares a search of the list. With three siblings, place 2 and delta 1 give 3,
  // past the end, hence 0.
  const int at = node(index).place + delta;
  if (at < 0 || at >= static_cast<int>(sibs.size())) return 0;
  return sibs[static_cast<std::size_t>(at)];
}

int Tree::firstChild(int index) const {
  if (index < 1 || index > count()) return 0;
  const auto& c = children(index);
  return c.empty() ? 0 : c.front();
}

int Tree::nextSibling(int index) const { return siblingOffset(index, 1); }
int Tree::previousSibling(int index) const { return siblingOffset(index, -1); }

}  // namespace tamrel
