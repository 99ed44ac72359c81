// SPDX-License-Identifier: GPL-3.0-or-later
// The help texts of tamrel-cli: the overview of every command (--help) and one page per
// command (COMMAND --help), all kept in Help.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamrel::cli {

// The overview: every command's usage line, the options they share, the exit statuses.
std::string_view overviewHelp();

// The page of one command: its usage, each of its options on a line, its exit statuses and an
// example; nothing for a name that is no command.
std::optional<std::string> commandHelp(std::string_view command);

}  // namespace tamrel::cli
