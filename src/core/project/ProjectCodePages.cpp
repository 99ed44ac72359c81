// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/ProjectCodePages.h"

#include <algorithm>
#include <charconv>

#include "text/CodePages.h"

namespace tamrel {

// Names are matched byte for byte, so two spellings of the same file count as two projects.
const CodePage* ProjectCodePages::chosenFor(std::string_view projectName) const {
  for (const auto& [name, number] : m_choices)
    if (name == projectName) return CodePage::byNumber(number);
  return nullptr;
}

// An empty name is ignored: fromLines would pass over its line anyway.
void ProjectCodePages::choose(std::string_view projectName, const CodePage& codePage) {
  if (projectName.empty()) return;
  // Dropping the name's earlier choice first keeps each name in the list once and lets a repeated
  // choice move to the front.
  std::erase_if(m_choices, [&](const auto& c) { return c.first == projectName; });
  m_choices.insert(m_choices.begin(), {std::string(projectName), codePage.number()});
  // The list is ordered by recency, so cutting its end forgets the oldest: a new name on top of
  // 200 makes 201, and the last one goes.
  if (m_choices.size() > kLimit) m_choices.resize(kLimit);
}

std::vector<std::string> ProjectCodePages::lines() const {
  std::vector<std::string> out;
  out.reserve(m_choices.size());
  for (const auto& [name, number] : m_choices) out.push_back(std::to_string(number) + '\t' + name);
  return out;
}

ProjectCodePages ProjectCodePages::fromLines(const std::vector<std::string>& lines) {
  ProjectCodePages result;
  for (const std::string& line : lines) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab + 1 >= line.size()) continue;
    int number = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + tab, number);
    // The number must fill everything before the first tab: "1251x" stops early and is passed
    // over, as is an empty number.
    if (error != std::errc() || end != line.data() + tab || !CodePage::byNumber(number)) continue;
    const std::string name = line.substr(tab + 1);
    // The first line of a name is its most recent choice.
    if (result.chosenFor(name) || result.m_choices.size() >= kLimit) continue;
    result.m_choices.emplace_back(name, number);
  }
  return result;
}

const CodePage& ProjectCodePages::forOpening(std::string_view projectName, const CodePage* forTheRun) const {
  // The run's option wins without being stored, so the remembered choices stay unchanged.
  if (forTheRun) return *forTheRun;
  if (const CodePage* chosen = chosenFor(projectName)) return *chosen;
  return kWindows1251;
}

}  // namespace tamrel
