// SPDX-License-Identifier: GPL-3.0-or-later
// Which code page each project is read in: the choices a user made for single projects,
// remembered by the project's file name, and the rule that picks one for an opening. A choice
// for one project never changes how another is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/CodePages.h"

namespace tamrel {

class ProjectCodePages {
 public:
  // Choices older than the last kLimit are forgotten.
  static constexpr std::size_t kLimit = 200;

  // The code page chosen for the project with this file name (an absolute, clean name, as
  // the front end spells it); nullptr when none was chosen.
  const CodePage* chosenFor(std::string_view projectName) const;
  // Remembers a choice, as the most recent one.
  void choose(std::string_view projectName, const CodePage& codePage);

  // The choices as lines "NUMBER<TAB>NAME", the most recent first, and back. A line that
  // names no known code page, or has no name, is passed over.
  std::vector<std::string> lines() const;
  static ProjectCodePages fromLines(const std::vector<std::string>& lines);

  // The code page a project opens in: the one given for the whole run (a command-line
  // option), else the one chosen for this project, else Windows-1251.
  const CodePage& forOpening(std::string_view projectName, const CodePage* forTheRun) const;

 private:
  std::vector<std::pair<std::string, int>> m_choices;  // name, code page number; most recent first
};

}  // namespace tamrel
