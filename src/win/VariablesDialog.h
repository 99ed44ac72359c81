// SPDX-License-Identifier: GPL-3.0-or-later
// "Переменные путей…": the path variables as lines "NAME=DIR" in a modal window; OK takes
// them when every line is one (an ill-shaped line is said and the window stays).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Prompter.h"

namespace tamrel::win {

// The new mappings, or nothing when the user cancelled.
std::optional<std::vector<std::string>> editVariables(HWND owner, const std::vector<std::string>& mappings,
                                                      Prompter& prompter, HFONT font);

}  // namespace tamrel::win
