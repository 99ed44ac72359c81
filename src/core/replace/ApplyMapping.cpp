#include "replace/ApplyMapping.h"

#include <algorithm>
#include <numeric>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {

bool endsWithSeparator(std::string_view text) { return !text.empty() && (text.back() == '/' || text.back() == '\\'); }

}  // namespace

std::vector<std::size_t> ruleOrder(const std::vector<MappingRule>& rules, const CodePage&) {
  std::vector<std::size_t> order(rules.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return rules[a].oldPath.size() > rules[b].oldPath.size(); });
  return order;
}

bool isExtensionPath(std::string_view path, const CodePage& codePage) {
  const std::size_t sep = lastSeparatorAt(path);
  const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  const std::size_t dot = name.find('.');
  return dot != std::string_view::npos && equalsIgnoreCase(name.substr(dot + 1), "avx", codePage);
}

RuleResult applyRules(const std::string& path, const std::vector<MappingRule>& rules,
                      const std::vector<std::size_t>& order, RuleMatch match, const CodePage& codePage) {
  const std::string text = slashes(path);
  const std::string upper = codePage.upper(text);
  for (std::size_t i : order) {
    const std::string old = slashes(rules[i].oldPath);
    if (old.empty()) continue;
    const std::string oldUpper = codePage.upper(old);
    // A directory written without its closing separator is that directory.
    const bool bare = endsWithSeparator(old) && !endsWithSeparator(text);
    const std::string& subject = bare ? text + '/' : text;
    const std::string subjectUpper = bare ? upper + '/' : upper;
    const std::size_t at = subjectUpper.find(oldUpper);
    if (at == std::string::npos || (match == RuleMatch::AtStart && at != 0)) continue;
    RuleResult result{static_cast<int>(i), {}};
    try {
      result.path = match == RuleMatch::AtStart ? rules[i].newPath + subject.substr(old.size())
                                                : StrTran(old, subject, rules[i].newPath, codePage);
    } catch (const Failure&) {
      result.path = path;  // too long to build: the entry keeps its text
      return result;
    }
    result.path = slashes(result.path);
    if (bare && endsWithSeparator(result.path)) result.path.pop_back();
    return result;
  }
  return {};
}

std::vector<int> applyMapping(Workspace& ws, const std::vector<MappingRule>& rules, const MappingScope& scope) {
  std::vector<int> hits(rules.size(), 0);
  const std::vector<std::size_t> order = ruleOrder(rules, ws.codePage());
  std::vector<std::pair<std::size_t, std::string>> batch;
  for (std::size_t i = 0; i < ws.paths.size(); ++i) {
    const PathEntry& e = ws.paths[i];
    if (e.empty || (!scope.extensions && isExtensionPath(e.path, ws.codePage()))) continue;
    RuleResult r = applyRules(e.path, rules, order, scope.match, ws.codePage());
    if (r.rule < 0 || r.path == slashes(e.path)) continue;
    ++hits[static_cast<std::size_t>(r.rule)];
    batch.emplace_back(i, std::move(r.path));
  }
  if (batch.empty()) return hits;
  ws.replaceEntryPaths(batch, {ws.controls.ChkCopyFile, ws.controls.ChkOverwrite});
  return hits;
}

}  // namespace tamrel
