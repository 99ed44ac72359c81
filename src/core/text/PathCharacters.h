// SPDX-License-Identifier: GPL-3.0-or-later
// The characters that a path written into a project cannot hold: the writer puts a path
// between double quotes on one line, so a quote would end it early and a line break would
// start a new line of the project; other control characters are no part of any file name.
#pragma once

#include <optional>
#include <string_view>

#include "text/Messages.h"

namespace tamrel {

// The first such character of text, named for a message ("символ \" (кавычка)"); nothing
// when text has none.
std::optional<Message> forbiddenPathCharacter(std::string_view text);

}  // namespace tamrel
