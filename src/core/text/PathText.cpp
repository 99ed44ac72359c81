// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/PathText.h"

#include <algorithm>
#include <cstring>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathRules.h"

namespace tamrel {

// Searches, replaces and cuts path texts byte by byte, ignoring case by the code page that the
// caller passes. StrTran is a wrapper round appendStrTran, and backupPathOf builds on StrTran; the
// searches and the test for path lines all settle a candidate with equalsIgnoreCase. Positions
// beyond kMax16 end differently by function: StrTran, DirName and ExtName throw the overflow
// failure, FlName gives an empty name, and slashesFit and slashesInPlace return false.
std::string StrTran(std::string_view whatSearch, std::string_view searchString, std::string_view replStr,
                    const CodePage& codePage) {
  std::string result;
  appendStrTran(result, whatSearch, searchString, replStr, codePage);
  return result;
}

// Adds to what result already holds; searchString is the text searched, and it must not be a view
// into result, whose storage may move. Matches do not overlap and replacements are not searched
// again: "aa" replaced by "b" in "aaa" gives "ba". If the overflow failure is thrown, the pieces
// appended before it stay in result.
void appendStrTran(std::string& result, std::string_view whatSearch, std::string_view searchString,
                   std::string_view replStr, const CodePage& codePage) {
  const std::size_t n = whatSearch.size();
  // An empty search text changes nothing. The length test also keeps searchString.size() - n in
  // findFrom from wrapping round.
  if (n == 0 || searchString.size() < n) {
    result.append(searchString);
    return;
  }
  // Upper-casing is one byte for one, so the search compares upper-cased bytes in place;
  // a first byte without case is found with memchr.
  const char first = codePage.upper(whatSearch[0]);
  // memchr finds one spelling only, so it serves just for bytes without a second one. An ASCII
  // capital equals its own upper case and still has a small letter, and bytes from 0x80 up may
  // have case in the code page, so both take the slower way.
  const bool firstHasCase =
      first != whatSearch[0] || static_cast<unsigned char>(first) >= 0x80 || (first >= 'A' && first <= 'Z');
  const std::string_view rest = whatSearch.substr(1);
  auto findFrom = [&](std::size_t from) -> std::size_t {
    const std::size_t last = searchString.size() - n;
    for (std::size_t i = from; i <= last; ++i) {
      if (!firstHasCase) {
        // Only starts that leave room for the whole match are looked at: with 10 bytes of text and
        // n = 3, last is 7 and the first call covers 8 bytes.
        const void* p = std::memchr(searchString.data() + i, first, last - i + 1);
        if (!p) return std::string_view::npos;
        i = static_cast<std::size_t>(static_cast<const char*>(p) - searchString.data());
      } else if (codePage.upper(searchString[i]) != first) {
        continue;
      }
      if (equalsIgnoreCase(searchString.substr(i + 1, n - 1), rest, codePage)) return i;
    }
    return std::string_view::npos;
  };
  std::size_t from = 0;
  for (;;) {
    // p counts from the start of the whole text, but the limit below is on p - from. A long text
    // therefore passes when its matches lie close enough together, and the stretch after the last
    // match is not measured.
    const std::size_t p = findFrom(from);
    if (p == std::string_view::npos) break;
    // The position within the rest, 1-based, and the start of the next rest are 16-bit.
    if (p - from + 1 + n > static_cast<std::size_t>(kMax16)) throw overflowFailure();
    // `from` is 0 only before the first match, since n is at least 1, so the reservation is made
    // once and a text without matches does not pay for it.
    if (from == 0) result.reserve(result.size() + searchString.size() + replStr.size());
    result.append(searchString.substr(from, p - from));
    result.append(replStr);
    from = p + n;
  }
  result.append(searchString.substr(from));
}

bool slashesFit(std::string_view text) {
  // The limit that StrTran puts on each stretch before a backslash.
  std::size_t from = 0;
  for (std::size_t p = text.find('\\'); p != std::string_view::npos; p = text.find('\\', p + 1)) {
    // This is StrTran's test with n = 1: p - from + 1 + n becomes p - from + 2. The two must
    // change together.
    if (p - from + 2 > static_cast<std::size_t>(kMax16)) return false;
    from = p + 1;
  }
  return true;
}

bool slashesInPlace(std::string& text) {
  // Most lines hold no backslash at all: one memchr settles them.
  const std::size_t first = text.find('\\');
  if (first == std::string::npos) return true;
  // The check comes before any writing, so a refused text is left unchanged.
  if (!slashesFit(text)) return false;
  std::replace(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(), '\\', '/');
  return true;
}

namespace {
// The 1-based position is also the length of the directory with its separator: "a/b" gives 2, and
// DirName takes the first two characters, "a/".
std::size_t lastSeparator(std::string_view s) {  // 1-based, 0 when none
  std::size_t p = lastSeparatorAt(s);
  if (p == std::string_view::npos) return 0;
  if (p + 1 > static_cast<std::size_t>(kMax16)) throw overflowFailure();
  return p + 1;
}
}  // namespace

std::string DirName(std::string_view tmpStr) {
  std::size_t p = lastSeparator(tmpStr);
  if (p == 0) return std::string(tmpStr);
  return std::string(tmpStr.substr(0, p));
}

// Only the name goes through StrTran, so an extension's text inside a directory stays: ".abc"
// turns "d.abc/x.ABC" into "d.abc/x.old". A name that does not contain the extension comes back
// unchanged.
std::string backupPathOf(std::string_view path, std::string_view extension, const CodePage& codePage) {
  const std::size_t nameAt = nameStart(path);
  return std::string(path.substr(0, nameAt)) + StrTran(extension, path.substr(nameAt), ".old", codePage);
}

// The last dot of the whole text counts, even one in a directory: "a.b/c" gives "b/c". FlName has
// to allow for this.
std::string ExtName(std::string_view fName) {
  std::size_t p = fName.rfind('.');
  if (p == std::string_view::npos) return {};
  if (p + 1 > static_cast<std::size_t>(kMax16)) throw overflowFailure();
  return std::string(fName.substr(p + 1));
}

std::string FlName(std::string_view fullName) {
  // DirName and ExtName as views: their overflow failures give the empty name.
  const std::size_t sep = lastSeparatorAt(fullName);
  if (sep != std::string_view::npos && sep + 1 > static_cast<std::size_t>(kMax16)) return {};
  const std::string_view d = sep == std::string_view::npos ? fullName : fullName.substr(0, sep + 1);
  const std::size_t dot = fullName.rfind('.');
  if (dot != std::string_view::npos && dot + 1 > static_cast<std::size_t>(kMax16)) return {};
  const std::string_view e = dot == std::string_view::npos ? std::string_view() : fullName.substr(dot + 1);
  // Needed for a name such as "roads.", where the extension is empty although there is a dot to
  // take off.
  auto dropFinalDot = [](std::string_view s) {
    if (!s.empty() && s.back() == '.') s.remove_suffix(1);
    return std::string(s);
  };
  // True for a path without a separator and also for one that ends in a separator. "roads.shp"
  // loses its 3 letters and the dot and gives "roads".
  if (d.size() == fullName.size()) {
    if (!e.empty()) return std::string(fullName.substr(0, fullName.size() - e.size() - 1));
    return dropFinalDot(fullName);
  }
  std::string_view m = fullName.substr(d.size());
  if (!e.empty()) {
    // For "a.b/c" the extension is "b/c" and the name is "c": 4 is more than 1, and the
    // subtraction below would wrap round.
    if (e.size() + 1 > m.size()) return {};  // the extension reached back into the directory
    return std::string(m.substr(0, m.size() - e.size() - 1));
  }
  return dropFinalDot(m);
}

std::string slashes(std::string_view text) {
  std::string s(text);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Accepts a colon in second place ("C:"), two leading separators of either sort, or a single
// leading "/"; a single leading "\" is not enough.
bool isAbsolutePath(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return true;
  if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/'))
    return true;
  return !path.empty() && path[0] == '/';
}

bool equalsIgnoreCase(std::string_view a, std::string_view b, const CodePage& codePage) {
  // Unequal lengths can be refused at once because upper-casing keeps the number of bytes.
  if (a.size() != b.size()) return false;
  // Texts compared here are mostly equal byte for byte (a directory met again, a marker in
  // its usual spelling): equal bytes need no upper-casing.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && codePage.upper(a[i]) != codePage.upper(b[i])) return false;
  return true;
}

bool containsIgnoreCase(std::string_view text, std::string_view what, const CodePage& codePage) {
  // An empty text is found everywhere, unlike in StrTran, where it matches nothing.
  if (what.empty()) return true;
  if (text.size() < what.size()) return false;
  const char first = what[0];
  const char firstUpper = codePage.upper(first);
  const std::size_t last = text.size() - what.size();
  if (firstUpper == first && static_cast<unsigned char>(first) < 0x80 && !(first >= 'A' && first <= 'Z')) {
    // A first character without case ("(" of "(SQLtbl.", say): memchr finds the candidates.
    for (std::size_t i = 0; i <= last;) {
      const void* p = std::memchr(text.data() + i, first, last - i + 1);
      if (!p) return false;
      i = static_cast<std::size_t>(static_cast<const char*>(p) - text.data());
      if (equalsIgnoreCase(text.substr(i + 1, what.size() - 1), what.substr(1), codePage)) return true;
      ++i;
    }
    return false;
  }
  for (std::size_t i = 0; i <= last; ++i) {
    // Comparing one byte first spares most positions the full comparison.
    if (codePage.upper(text[i]) != firstUpper) continue;
    if (equalsIgnoreCase(text.substr(i, what.size()), what, codePage)) return true;
  }
  return false;
}

bool isPathLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  const std::size_t start = i;
  auto wordChar = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  };
  while (i < line.size() && wordChar(line[i])) ++i;
  // At least four word characters keep i - 4 inside the word, and the colon must follow at once: "
  // MyPath:" passes, "Path :" and "ath:" do not.
  if (i - start < 4 || i >= line.size() || line[i] != ':') return false;
  return equalsIgnoreCase(line.substr(i - 4, 4), "path", kFormatWords);
}

bool quotedText(std::string_view line, std::string_view& inside) {
  std::size_t p1 = line.find('"');
  if (p1 == std::string_view::npos) return false;
  std::size_t p2 = line.find('"', p1 + 1);
  if (p2 == std::string_view::npos) return false;
  // Two quotes side by side give an empty view and true, so callers must go by the return value.
  // `inside` points into line and is left alone on false.
  inside = line.substr(p1 + 1, p2 - p1 - 1);
  return true;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  // Iterative, with one backtrack point: the last "*" seen.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  // On a mismatch the last star takes one more byte and matching resumes right after it. "*ab"
  // against "aab" fails at the second "a", restarts with starN = 1 and then matches. Letters are
  // compared exactly, with no folding of case.
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) { ++p; ++n; }
    else if (p < pattern.size() && pattern[p] == '*') { starP = p++; starN = n; }
    else if (starP != std::string_view::npos) { p = starP + 1; n = ++starN; }
    else return false;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so anything but stars left in the pattern means that it was too
  // short: "a?" does not match "a".
  return p == pattern.size();
}

}  // namespace tamrel
