// SPDX-License-Identifier: GPL-3.0-or-later
#include "VariablesText.h"

#include "Settings.h"

namespace tamrel::presentation {

namespace {

// Turns path variable mappings into lines of text and back. Going back, each line is trimmed,
// parsed by parseVariableMapping and rebuilt from its parts, so " $A =x" returns as "A=x". It is
// all or nothing: the first bad line empties the mappings, sets the error and ends the reading.
std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

}  // namespace

std::string variablesText(const std::vector<std::string>& mappings) {
  std::string text;
  for (const std::string& m : mappings) {
    if (!text.empty()) text += '\n';
    text += m;
  }
  return text;
}

VariablesParse variablesFromText(std::string_view text) {
  VariablesParse result;
  int number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    // Blank lines are counted too, so that the number in the error is the line the user sees.
    ++number;
    const std::string_view line = trimmed(text.substr(start, end - start));
    if (!line.empty()) {
      const auto parsed = parseVariableMapping(line);
      if (!parsed) {
        result.mappings.clear();
        result.error = Message(MessageId::VariablesBadLine, MessageId::VariablesTitle).number(number).utf8(std::string(line));
        return result;
      }
      result.mappings.push_back(parsed->name + "=" + parsed->directory);
    }
    // The loop condition lets an empty last line through, so the end of the text is what stops it.
    if (end == text.size()) break;
    // CR LF is one line end.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return result;
}

}  // namespace tamrel::presentation
