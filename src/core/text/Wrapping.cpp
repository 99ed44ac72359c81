// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/Wrapping.h"

#include <vector>

namespace tamrel {

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool breaksRun(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

std::string breakLongRuns(std::string_view utf8, std::size_t width) {
  if (width == 0) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size() + utf8.size() / width + 1);
  std::size_t i = 0;
  while (i < utf8.size()) {
    if (breaksRun(utf8[i])) {
      out += utf8[i++];
      continue;
    }
    // One run: the byte offset where each of its characters begins.
    std::vector<std::size_t> starts;
    std::size_t end = i;
    while (end < utf8.size() && !breaksRun(utf8[end])) {
      if (!continuation(utf8[end])) starts.push_back(end);
      ++end;
    }
    starts.push_back(end);
    std::size_t first = 0;  // the character that begins the present line
    const std::size_t characters = starts.size() - 1;
    while (characters - first > width) {
      // The last separator within the line's width, the line ending just after it.
      std::size_t cut = first + width;
      for (std::size_t k = first + width; k > first; --k) {
        const char c = utf8[starts[k - 1]];
        if (c == '/' || c == '\\') {
          cut = k;
          break;
        }
      }
      out.append(utf8.substr(starts[first], starts[cut] - starts[first]));
      out += '\n';
      first = cut;
    }
    out.append(utf8.substr(starts[first], end - starts[first]));
    i = end;
  }
  return out;
}

}  // namespace tamrel
