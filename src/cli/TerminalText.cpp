// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalText.h"

namespace tamrel::cli {

std::string forTerminal(const CodePage& cp, std::string_view exportBytes) {
  std::string out;
  out.reserve(exportBytes.size());
  std::size_t start = 0;
  while (start < exportBytes.size()) {
    std::size_t end = exportBytes.find("\r\n", start);
    const bool crlf = end != std::string_view::npos;
    // Text after the last CR LF is taken to the end and gains no line feed: "A\r\nB" gives "A\nB".
    if (!crlf) end = exportBytes.size();
    out += cp.toUtf8(exportBytes.substr(start, end - start));
    if (crlf) out += '\n';
    // Without a CR LF, end is the size, so this ends the loop.
    start = crlf ? end + 2 : end;
  }
  return out;
}

}  // namespace tamrel::cli
