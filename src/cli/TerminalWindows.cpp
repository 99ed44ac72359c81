// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows console: the arguments come from the wide command line (argv holds them in the
// ANSI code page, which may not spell every name), the console shows UTF-8, and stdout is
// binary so that the project's CR LF lines are not turned into CR CR LF.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "CliPlatform.h"
#include "Terminal.h"

namespace tamrel::cli {

std::vector<std::string> terminalArguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return args;
  for (int i = 1; i < count; ++i) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(n > 0 ? static_cast<std::size_t>(n - 1) : 0, '\0');
    if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, utf8.data(), n, nullptr, nullptr);
    args.push_back(std::move(utf8));
  }
  ::LocalFree(wide);
  return args;
}

namespace {
UINT consoleCodePageAtStart = 0;
// The console outlives the program: its own code page comes back at exit.
void restoreConsole() { ::SetConsoleOutputCP(consoleCodePageAtStart); }
}  // namespace

void guardStandardStreams() {
  // As on POSIX systems: opened in turn, each takes the lowest free descriptor, the one that
  // is missing; read-only, so that writing to it fails and the failure is seen.
  for (int fd = 0; fd <= 2; ++fd)
    if (_get_osfhandle(fd) == -1) {
      const int opened = _open("NUL", _O_RDONLY | _O_NOINHERIT);
      if (opened >= 0 && opened != fd) _close(opened);
    }
}

void setUpTerminal() {
  consoleCodePageAtStart = ::GetConsoleOutputCP();
  if (consoleCodePageAtStart != 0 && consoleCodePageAtStart != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8))
    std::atexit(restoreConsole);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace tamrel::cli
