// SPDX-License-Identifier: GPL-3.0-or-later
// Line reading and writing for the project and listing files: a line ends at CR, CR LF or a
// lone LF, the line end not being part of it; every line written ends with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

class LineReader {
 public:
  explicit LineReader(std::string_view text) : m_text(text) {}
  // The next line, or false at the end of the text. A last line without a line end counts;
  // an empty text has no lines.
  bool next(std::string_view& line);
  bool atEnd() const { return m_pos >= m_text.size(); }
  // Bytes consumed so far, line ends included.
  std::size_t position() const { return m_pos; }

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

// Every line of text, as LineReader reads them.
inline std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  LineReader reader(text);
  std::string_view line;
  while (reader.next(line)) lines.push_back(line);
  return lines;
}

inline void appendLine(std::string& out, std::string_view line) {
  out.append(line);
  out.append("\r\n", 2);
}

}  // namespace tamrel
