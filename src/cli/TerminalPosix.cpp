// A POSIX terminal speaks UTF-8 already, and its streams have no text mode.
#include "Terminal.h"

namespace tamrel::cli {

std::vector<std::string> terminalArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

void setUpTerminal() {}

}  // namespace tamrel::cli
