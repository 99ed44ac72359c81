// SPDX-License-Identifier: GPL-3.0-or-later
// A POSIX terminal speaks UTF-8 already, and its streams have no text mode.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "CliPlatform.h"
#include "Terminal.h"

namespace tamrel::cli {

std::vector<std::string> terminalArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

void setUpTerminal() {}

void guardStandardStreams() {
  // Opened in turn, each takes the lowest free descriptor: the one that is missing. Opened
  // for reading only, so that writing to it fails and the failure is seen.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (opened >= 0 && opened != fd) ::close(opened);
    }
}

}  // namespace tamrel::cli
