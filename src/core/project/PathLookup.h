// SPDX-License-Identifier: GPL-3.0-or-later
// Where a path of the project is looked for on disk. ArcView reads a path that begins with
// $NAME (letters, digits and "_", up to the first "/" or "\" or the end) as the directory that
// the variable NAME holds: "$AVEXT/dialog.avx" is dialog.avx in the extensions' directory. A
// relative path is read from the project's directory. The project itself always keeps the
// path as written: a variable is looked up here and never written into the file.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "text/CodePages.h"

namespace tamrel {

// The values of the path variables: the ones the user gave (texts in the project's code page),
// and, where useEnvironment says so, the process's environment for the others.
class PathVariables {
 public:
  // NAME as the path writes it (matched ignoring letter case, as Windows does) and its
  // directory, with or without a closing separator.
  void set(std::string_view name, std::string_view directory);
  bool useEnvironment = false;
  bool empty() const { return m_values.empty(); }
  const std::map<std::string, std::string>& values() const { return m_values; }  // by upper-cased name
  // The directory NAME holds, nothing when it has no value (an environment value the code
  // page cannot hold has none either).
  std::optional<std::string> value(std::string_view name, const CodePage& codePage) const;

 private:
  std::map<std::string, std::string> m_values;
};

// The variable a path begins with: "AVEXT" for "$AVEXT/dialog.avx" and for "$HOME"; empty when
// the path does not begin with "$" and a name.
std::string_view leadingVariable(std::string_view path);

// A valid variable name: letters, digits and "_", at least one.
bool isVariableName(std::string_view name);

struct LookedUpPath {
  std::string path;           // what the file system is asked about
  std::string unsetVariable;  // the variable the path begins with when it has no value
  bool variableUnset() const { return !unsetVariable.empty(); }
};

// The name under which the file of a project path is looked for: a leading variable replaced
// by its value, then a path that is not absolute appended to homeDir (the project's
// directory, with its closing separator). A variable without a value leaves the path as it is
// and names the variable; the path is then read from homeDir, as a plain relative path.
LookedUpPath lookupPath(std::string_view path, std::string_view homeDir, const PathVariables& variables,
                        const CodePage& codePage);

}  // namespace tamrel
