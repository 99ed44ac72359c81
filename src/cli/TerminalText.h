// SPDX-License-Identifier: GPL-3.0-or-later
// Listings for a terminal: the export's bytes (the project's code page, CR LF) as UTF-8
// with LF, so that Cyrillic reads in a UTF-8 terminal and the lines can be piped on.
#pragma once

#include <string>
#include <string_view>

#include "text/CodePages.h"

namespace tamrel::cli {

std::string forTerminal(const CodePage& cp, std::string_view exportBytes);

}  // namespace tamrel::cli
