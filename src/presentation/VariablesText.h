// SPDX-License-Identifier: GPL-3.0-or-later
// The text of the path variables' dialog: one "NAME=DIR" a line. A window shows the
// mappings as this text and takes them back from what the user typed: blank lines are
// passed over, blanks around a line dropped, and the first ill-shaped line is named.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/Messages.h"

namespace tamrel::presentation {

// The mappings one a line, as the dialog shows them (UTF-8).
std::string variablesText(const std::vector<std::string>& mappings);

struct VariablesParse {
  std::vector<std::string> mappings;  // "NAME=DIR" each, the "$" and blanks around the name dropped
  std::optional<Message> error;       // the first line that is no mapping: the dialog stays open
};
// What the user typed (UTF-8, lines ended by LF, CR LF or CR).
VariablesParse variablesFromText(std::string_view text);

}  // namespace tamrel::presentation
