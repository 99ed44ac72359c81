// The rules of a mapping file made in one project in one command. The rules are text rules:
// each applies to the whole path text of an entry (its directories and its file name), the
// longest old text first, at most one rule per entry, and only the matched text changes.
#pragma once

#include <string>
#include <vector>

#include "replace/PathMapping.h"

namespace tamrel {

class Workspace;
class CodePage;

// Where a rule's old text may stand in a path: anywhere, as the window's whole-project
// replacement finds it, or only at its start.
enum class RuleMatch { Anywhere, AtStart };

struct MappingScope {
  RuleMatch match = RuleMatch::Anywhere;
  // Extension entries (.avx) are left alone unless asked for, as the tree leaves them out.
  bool extensions = false;
};

// The rules ordered as they are tried: the longest old text first; of equally long ones the
// earlier line.
std::vector<std::size_t> ruleOrder(const std::vector<MappingRule>& rules, const CodePage& codePage);

// The path that the first rule of `order` matching `path` makes of it, and that rule's
// index; nothing (the rule -1) when none matches. Letter case and "\" against "/" are ignored
// in matching; a path without a closing separator that names the rule's old directory (old
// text with its separator) changes with it and keeps its form.
struct RuleResult {
  int rule = -1;
  std::string path;
};
RuleResult applyRules(const std::string& path, const std::vector<MappingRule>& rules,
                      const std::vector<std::size_t>& order, RuleMatch match, const CodePage& codePage);

// Whether the entry names an extension (its file name ends in ".avx", any case).
bool isExtensionPath(std::string_view path, const CodePage& codePage);

// Makes the rules in ws (copying as the check boxes say) and returns, for each rule, how many
// table entries it changed: together, the entries changed.
std::vector<int> applyMapping(Workspace& ws, const std::vector<MappingRule>& rules, const MappingScope& scope);

}  // namespace tamrel
