// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/PathRules.h"

#include <algorithm>
#include <charconv>

#include "text/PathText.h"

namespace tamrel {

// Cuts names and paths at dots and separators, and makes and reads the keys of tree nodes. The
// functions for whole paths look for the last separator first and only then for a dot, so dots in
// directory names do not count. A key is built by directoryKey or fileKey; its first letter tells
// the kind, and the index functions read the number back and answer -1 for what they refuse. No
// state is kept between calls.
std::string_view afterFirstDotOrName(std::string_view name) {
  const std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

std::string_view afterFirstDot(std::string_view name) {
  const std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// Without a dot find gives npos, and substr(0, npos) is the whole name, so no separate case is
// needed.
std::string_view beforeFirstDot(std::string_view name) { return name.substr(0, name.find('.')); }

std::string_view stemBeforeLastDot(std::string_view name) { return name.substr(0, name.rfind('.')); }

DirectoryAndName splitDirectoryAndName(std::string_view path) {
  const std::size_t sep = lastSeparatorAt(path);
  if (sep == std::string_view::npos) return {path, {}};
  return {path.substr(0, sep + 1), path.substr(sep + 1)};
}

std::size_t nameStart(std::string_view path) {
  const std::size_t sep = lastSeparatorAt(path);
  return sep == std::string_view::npos ? 0 : sep + 1;
}

std::string_view pathBeforeFirstDotOfName(std::string_view path) {
  // The search begins at the name: "a.b/c.shp.xml" gives "a.b/c" here and "shp.xml" from
  // pathAfterFirstDotOfName.
  return path.substr(0, path.find('.', nameStart(path)));
}

std::string_view pathAfterFirstDotOfName(std::string_view path) {
  const std::size_t dot = path.find('.', nameStart(path));
  return dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
}

namespace {
bool isSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

void addClosingSlash(std::string& dir) {
  // The test for empty must come first, because back() on an empty string is undefined.
  if (!dir.empty() && !isSeparator(dir.back())) dir += '/';
}

std::string withClosingBackslash(std::string_view dir) {
  std::string out(dir);
  if (out.empty() || !isSeparator(out.back())) out += '\\';
  return out;
}

// "a//" becomes "a" and "//" becomes "/"; the size test also keeps back() away from an empty view.
std::string withoutClosingSeparators(std::string_view path) {
  while (path.size() > 1 && isSeparator(path.back())) path.remove_suffix(1);
  return std::string(path);
}

void toSlashes(std::string& path) { std::replace(path.begin(), path.end(), '\\', '/'); }

std::string nativeJoin(std::string_view base, std::string_view path) {
  // Only a leading "/" counts as absolute here, so "C:/x" is put under the base. An empty path
  // gives the base with a "/" after it.
  if (!path.empty() && path[0] == '/') return std::string(path);
  std::string out;
  out.reserve(base.size() + 1 + path.size());
  out.append(base).append(1, '/').append(path);
  return out;
}

std::string directoryKey(std::string_view directory, const CodePage& codePage) {
  std::string key(1, 'd');
  // Upper-casing gives spellings of a directory that differ only in case the same key.
  key += codePage.upper(directory);
  return key;
}

std::string fileKey(int entryIndex) {
  // to_chars writes no terminating zero, so the string is cut at the pointer it returns. The
  // prefix and the longest 32-bit int, "-2147483648", take 13 of the 16 bytes, which is why its
  // error code is not looked at.
  char key[16] = {'f', ' '};
  return std::string(key, std::to_chars(key + 2, key + sizeof key, entryIndex).ptr);
}

namespace {
NodeKind kindOfLetter(char letter) {
  switch (letter) {
    case 'r': return NodeKind::Root;
    case 'd': return NodeKind::Directory;
    case 'f': return NodeKind::File;
    default: return NodeKind::None;
  }
}
}  // namespace

NodeKind nodeKindOf(std::string_view key) {
  if (key.empty()) return NodeKind::None;
  // Only ASCII letters name kinds, so the code page's upper-casing is plain ASCII here.
  const char c = key[0];
  return kindOfLetter(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
}

NodeKind nodeKindExact(std::string_view key) {
  if (key.empty()) return NodeKind::None;
  // "road" is None here, while nodeKindOf takes it for the root by its first letter.
  if (key[0] == 'r') return key == kRootKey ? NodeKind::Root : NodeKind::None;
  return kindOfLetter(key[0]);
}

std::int64_t fileKeyIndex(std::string_view key) {
  // Twelve characters are the prefix and ten digits. Ten digits can exceed a 32-bit int, hence the
  // 64-bit result, which is not compared with the number of entries here.
  if (key.size() < 3 || key[0] != 'f' || key[1] != ' ' || key.size() > 12) return -1;
  std::int64_t n = 0;
  for (char c : key.substr(2)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  if (key.size() > 3 && key[2] == '0') return -1;  // "f 01" is not the key of entry 1
  return n;
}

int looseFileKeyIndex(std::string_view key, std::size_t entryCount) {
  if (key.size() < 2) return -1;
  // The first character is passed over unread; the size test above makes sure that there is
  // something after it.
  const char* first = key.data() + 1;
  const char* last = key.data() + key.size();
  while (first < last && *first == ' ') ++first;
  int index = -1;
  auto [ptr, ec] = std::from_chars(first, last, index);
  // from_chars fails on missing digits and on overflow, ptr != last refuses trailing characters,
  // and index < 0 is needed because it accepts a minus sign. "f 007" gives 7 with 8 entries and -1
  // with 7.
  if (ec != std::errc() || ptr != last || index < 0 || static_cast<std::size_t>(index) >= entryCount) return -1;
  return index;
}

}  // namespace tamrel
