// SPDX-License-Identifier: GPL-3.0-or-later
#include "replace/ApplyMapping.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel {

namespace {

bool endsWithSeparator(std::string_view text) { return !text.empty() && (text.back() == '/' || text.back() == '\\'); }

}  // namespace

RuleSet::RuleSet(const std::vector<MappingRule>& rules, const CodePage& codePage)
    : m_rules(&rules), m_codePage(&codePage), m_order(rules.size()) {
  std::iota(m_order.begin(), m_order.end(), 0);
  std::stable_sort(m_order.begin(), m_order.end(),
                   [&](std::size_t a, std::size_t b) { return rules[a].oldPath.size() > rules[b].oldPath.size(); });
  // The trie of the upper-cased old texts, built with its edges in a map, then kept sorted.
  m_nodes.emplace_back();
  std::map<std::uint64_t, int> edges;
  for (std::size_t place = 0; place < m_order.size(); ++place) {
    m_old.push_back(slashes(rules[m_order[place]].oldPath));
    const std::string upper = codePage.upper(m_old.back());
    if (upper.empty()) continue;
    int node = 0;
    for (unsigned char c : upper) {
      const std::uint64_t key = static_cast<std::uint64_t>(node) << 8 | c;
      auto it = edges.find(key);
      if (it == edges.end()) {
        it = edges.emplace(key, static_cast<int>(m_nodes.size())).first;
        Node n;
        n.depth = m_nodes[static_cast<std::size_t>(node)].depth + 1;
        m_nodes.push_back(n);
      }
      node = it->second;
    }
    // The first place is the best: longer, or the same length and an earlier line.
    if (m_nodes[static_cast<std::size_t>(node)].output < 0) m_nodes[static_cast<std::size_t>(node)].output = static_cast<int>(place);
  }
  m_edges.assign(edges.begin(), edges.end());
  // Fail links, breadth first: the longest proper suffix of a node's text that is in the trie.
  std::vector<std::vector<std::pair<unsigned char, int>>> children(m_nodes.size());
  for (const auto& [key, to] : m_edges) children[static_cast<std::size_t>(key >> 8)].emplace_back(static_cast<unsigned char>(key & 0xFF), to);
  std::vector<int> queue;
  for (const auto& [c, to] : children[0]) queue.push_back(to);
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const int node = queue[q];
    for (const auto& [c, to] : children[static_cast<std::size_t>(node)]) {
      int f = m_nodes[static_cast<std::size_t>(node)].fail;
      int next = child(f, c);
      while (next < 0 && f != 0) {
        f = m_nodes[static_cast<std::size_t>(f)].fail;
        next = child(f, c);
      }
      Node& n = m_nodes[static_cast<std::size_t>(to)];
      n.fail = next >= 0 && next != to ? next : 0;
      const Node& fn = m_nodes[static_cast<std::size_t>(n.fail)];
      n.nextOutput = fn.output >= 0 ? n.fail : fn.nextOutput;
      queue.push_back(to);
    }
  }
}

int RuleSet::child(int node, unsigned char c) const {
  const std::uint64_t key = static_cast<std::uint64_t>(node) << 8 | c;
  auto it = std::lower_bound(m_edges.begin(), m_edges.end(), std::make_pair(key, -1));
  return it != m_edges.end() && it->first == key ? it->second : -1;
}

RuleResult RuleSet::apply(const std::string& path, RuleMatch match) const {
  const std::string text = slashes(path);
  // Looked for in the path with a closing "/" added: only an old text that ends in "/" can
  // match across it, and that is a directory written without its separator.
  const bool open = !endsWithSeparator(text);
  const std::string upper = m_codePage->upper(open ? text + '/' : text);
  int best = -1;  // the best place found so far
  int node = 0;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(upper[i]);
    int next = child(node, c);
    while (next < 0 && node != 0) {
      node = m_nodes[static_cast<std::size_t>(node)].fail;
      next = child(node, c);
    }
    node = next < 0 ? 0 : next;
    for (int at = m_nodes[static_cast<std::size_t>(node)].output >= 0 ? node : m_nodes[static_cast<std::size_t>(node)].nextOutput;
         at >= 0; at = m_nodes[static_cast<std::size_t>(at)].nextOutput) {
      const Node& n = m_nodes[static_cast<std::size_t>(at)];
      const std::size_t start = i + 1 - static_cast<std::size_t>(n.depth);
      // A match that takes in the added "/" belongs to an old text that ends in "/".
      if (match == RuleMatch::AtStart && start != 0) continue;
      if (best < 0 || n.output < best) best = n.output;
    }
  }
  if (best < 0) return {};
  const std::size_t place = static_cast<std::size_t>(best);
  const std::string& old = m_old[place];
  const MappingRule& rule = (*m_rules)[m_order[place]];
  const bool bare = open && endsWithSeparator(old);
  const std::string subject = bare ? text + '/' : text;
  RuleResult result{static_cast<int>(m_order[place]), {}};
  try {
    result.path = match == RuleMatch::AtStart ? rule.newPath + subject.substr(old.size())
                                              : StrTran(old, subject, rule.newPath, *m_codePage);
  } catch (const Failure&) {
    result.path = path;  // too long to build: the entry keeps its text
    return result;
  }
  result.path = slashes(result.path);
  if (bare && endsWithSeparator(result.path)) result.path.pop_back();
  return result;
}

}  // namespace tamrel
