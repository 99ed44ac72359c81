// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/PathLookup.h"

#include <cstdlib>

#include "text/CodePage.h"
#include "text/PathText.h"

namespace tamrel {

namespace {

// Plain ASCII ranges, independent of the locale: letters of the code page above 127 end a name.
bool isNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string asciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

}  // namespace

bool isVariableName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!isNameCharacter(c)) return false;
  return true;
}

// The result is a view into path and lives no longer than its text. For "$AVEXT/dialog.avx" end
// stops at 6, and the five characters after the "$" are returned.
std::string_view leadingVariable(std::string_view path) {
  if (path.empty() || path[0] != '$') return {};
  std::size_t end = 1;
  while (end < path.size() && isNameCharacter(path[end])) ++end;
  // "$AVEXT.avx" or "$A-B/..." is a name that only begins with a "$".
  if (end == 1 || (end < path.size() && path[end] != '/' && path[end] != '\\')) return {};
  return path.substr(1, end - 1);
}

// The upper-cased key makes a later "avext" replace an earlier "AVEXT".
void PathVariables::set(std::string_view name, std::string_view directory) {
  m_values[asciiUpper(name)] = std::string(directory);
}

// A value the user set wins over the environment, even when it is empty; an empty environment
// value counts as none.
std::optional<std::string> PathVariables::value(std::string_view name, const CodePage& codePage) const {
  if (auto it = m_values.find(asciiUpper(name)); it != m_values.end()) return it->second;
  if (!useEnvironment) return std::nullopt;
  const char* env = std::getenv(std::string(name).c_str());
  if (!env || !*env) return std::nullopt;
  return codePage.fromUtf8(env);
}

LookedUpPath lookupPath(std::string_view path, std::string_view homeDir, const PathVariables& variables,
                        const CodePage& codePage) {
  LookedUpPath result;
  const std::string_view name = leadingVariable(path);
  if (!name.empty()) {
    if (auto dir = variables.value(name, codePage)) {
      // The value's closing separators go only when a rest follows, which brings its own:
      // "C:\ext\" and "/dialog.avx" give "C:\ext/dialog.avx", while a variable alone holding "C:\"
      // stays a root.
      std::string_view rest = path.substr(name.size() + 1);  // "" or from the separator on
      while (!dir->empty() && (dir->back() == '/' || dir->back() == '\\') && !rest.empty()) dir->pop_back();
      result.path = std::move(*dir);
      result.path += rest;
      // A variable may itself hold a relative directory, which is then read from homeDir.
      if (!isAbsolutePath(result.path)) result.path.insert(0, homeDir);
      return result;
    }
    // No return here: the path, "$" included, goes on to be read as a plain one.
    result.unsetVariable = std::string(name);
  }
  result.path = isAbsolutePath(path) ? std::string(path) : std::string(homeDir) + std::string(path);
  return result;
}

}  // namespace tamrel
