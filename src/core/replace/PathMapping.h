// SPDX-License-Identifier: GPL-3.0-or-later
// Mapping files: lists of old and new paths that several replacements read and write, one
// rule a line as OLD, a TAB and NEW, in UTF-8; blank lines and lines beginning with "#"
// (comments, for counts and choices a person may want to read) are not rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/CodePages.h"

namespace tamrel {

struct MappingRule {
  std::string oldPath;  // Windows-1251
  std::string newPath;  // Windows-1251
  int line = 0;         // where it stood in the file, from 1
};

// A line that is not a rule, comment or blank line (UTF-8 message).
struct MappingError {
  int line = 0;
  std::string message;
};

struct ParsedMapping {
  std::vector<MappingRule> rules;
  std::vector<MappingError> errors;
};

// Reads the text of a mapping file. CR LF line ends and a leading byte order mark are
// accepted; the paths come out in the project's code page, and one that it cannot hold, a line
// without a TAB or with an empty OLD is an error for that line.
ParsedMapping parseMapping(std::string_view utf8Text, const CodePage& codePage);

// Builds a mapping file: rules and comments in the order they are added.
class MappingWriter {
 public:
  // The paths given to it are texts in codePage.
  explicit MappingWriter(const CodePage& codePage) : m_codePage(&codePage) {}
  // A rule line; false (and nothing written) when either path holds a TAB or a line break,
  // or OLD begins with "#": such a rule could not be read back.
  bool rule(std::string_view oldPath, std::string_view newPath);
  // One comment line per line of the text (UTF-8), each beginning with "# ".
  void comment(std::string_view utf8Text);
  // A rule written as a comment, for a choice the reader may take by deleting the "# ".
  void commentedRule(std::string_view oldPath, std::string_view newPath);
  void blank() { m_text += '\n'; }
  const std::string& text() const { return m_text; }  // UTF-8, LF line ends

 private:
  const CodePage* m_codePage;
  std::string m_text;
};

}  // namespace tamrel
