// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal that tamrel-cli talks to: its arguments as UTF-8 texts, and stdout and stderr
// set up so that UTF-8 messages read right and stdout's bytes pass unchanged.
#pragma once

#include <string>
#include <vector>

namespace tamrel::cli {

// The command-line arguments after the program's name, in UTF-8.
std::vector<std::string> terminalArguments(int argc, char** argv);

// Prepares stdout and stderr before anything is written.
void setUpTerminal();

}  // namespace tamrel::cli
