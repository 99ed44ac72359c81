// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of a mapping file as they are tried on paths. The rules are text rules: each
// applies to the whole path text of an entry (its directories and its file name), the
// longest old text first, at most one rule per entry, and only the matched text changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "replace/PathMapping.h"
#include "replace/ReplaceRequest.h"

namespace tamrel {

class CodePage;

// Where a rule's old text may stand in a path: anywhere, as the window's whole-project
// replacement finds it, or only at its start.
enum class RuleMatch { Anywhere, AtStart };

struct MappingScope {
  RuleMatch match = RuleMatch::Anywhere;
  // Extension entries (.avx) are left alone unless asked for, as the tree leaves them out.
  bool extensions = false;
  // Whether the data files go with their paths, and whether copies replace files there.
  CopyOptions copy;
};

// The result of the rules on one path: the new path and the rule that made it (its index in
// the rules as given); the rule -1 when none matches.
struct RuleResult {
  int rule = -1;
  std::string path;
};

// Rules ready to be tried on many paths: the longest old text first (of equally long ones the
// earlier line), at most one rule per path. Letter case and "\" against "/" are ignored in
// matching; a path without a closing separator that names a rule's old directory (old text
// with its separator) changes with it and keeps its form. Every old text is looked for in one
// pass over a path, however many rules there are (an automaton over all of them).
class RuleSet {
 public:
  RuleSet(const std::vector<MappingRule>& rules, const CodePage& codePage);
  RuleResult apply(const std::string& path, RuleMatch match) const;

 private:
  struct Node {
    int fail = 0;
    int output = -1;      // the best rule (a place in m_order) whose old text ends here
    int nextOutput = -1;  // the nearest node down the fail links that has an output
    int depth = 0;
  };
  int child(int node, unsigned char c) const;
  const std::vector<MappingRule>* m_rules;
  const CodePage* m_codePage;
  std::vector<std::size_t> m_order;      // places -> rule indices, in the order rules are tried
  std::vector<std::string> m_old;        // by place: the old text with "/"
  std::vector<Node> m_nodes;
  std::vector<std::pair<std::uint64_t, int>> m_edges;  // (node << 8 | byte) -> node, sorted
};

}  // namespace tamrel
