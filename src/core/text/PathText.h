// SPDX-License-Identifier: GPL-3.0-or-later
// The small text routines that the whole program uses: replacing ignoring case, and taking
// a path apart. Paths are plain texts here: "\" and "/" both separate, nothing is resolved.
#pragma once

#include <string>
#include <string_view>

#include "text/CodePages.h"

namespace tamrel {

// Every occurrence of whatSearch in searchString, found ignoring case, left to right and
// never overlapping, replaced by replStr; an empty whatSearch gives searchString unchanged.
// Case is the code page's (the project's). Throws the overflow Failure where a position
// beyond 32,767 would be needed.
std::string StrTran(std::string_view whatSearch, std::string_view searchString, std::string_view replStr,
                    const CodePage& codePage);
// The same text appended to out, for loops that reuse one buffer. On the overflow Failure
// out holds part of the text.
void appendStrTran(std::string& out, std::string_view whatSearch, std::string_view searchString,
                   std::string_view replStr, const CodePage& codePage);

// StrTran("\\", text, "/") would not fail; and the same in place, false and text unchanged
// where it would.
bool slashesFit(std::string_view text);
bool slashesInPlace(std::string& text);

// The place of the last "\" or "/", npos when there is none; find_last_of without its
// search of a set for every byte.
inline std::size_t lastSeparatorAt(std::string_view text) {
  for (std::size_t i = text.size(); i-- > 0;)
    if (text[i] == '/' || text[i] == '\\') return i;
  return std::string_view::npos;
}

// The text up to and including the last "\" or "/"; the whole text when it has neither.
std::string DirName(std::string_view tmpStr);

// The backup path of a file: every occurrence of extension (such as ".apr") in its file name,
// found ignoring case, replaced by ".old". Only the name: a directory "x.apr" stays itself,
// so that the backup lies beside the file and never in another directory of that name.
std::string backupPathOf(std::string_view path, std::string_view extension, const CodePage& codePage);

// The text after the last "." anywhere in the name; empty without a dot.
std::string ExtName(std::string_view fName);

// The file name without directory and without extension; empty where the parts do not fit.
std::string FlName(std::string_view fullName);

// Backslashes to slashes, the form every path of the table is kept in.
std::string slashes(std::string_view text);

// A path is absolute when its second character is ":" (a drive) or its first two characters,
// with "/" read as "\", are "\\" (a network path); on POSIX systems also when it begins with "/".
bool isAbsolutePath(std::string_view path);

// Case-ignoring equality and search in the code page's upper-casing.
bool equalsIgnoreCase(std::string_view a, std::string_view b, const CodePage& codePage);
bool containsIgnoreCase(std::string_view text, std::string_view what, const CodePage& codePage);

// The file format's own words ("path", "Query:", "(SQLtbl.") are ASCII, and so are the
// texts matched against them: every code page cases ASCII alike, and Windows-1251 is the one
// that these words are matched in, whatever the project's code page (so that no letter of a
// project's code page, such as Turkish dotless i, ever reads as part of them).
inline constexpr const CodePage& kFormatWords = kWindows1251;

// The line is a "Path:" line: its first word, after leading blanks, is a run of letters,
// digits or underscores ending in "path" (any case), followed directly by ":".
// The one rule that the reader and the writer share.
bool isPathLine(std::string_view line);

// A file-name pattern of the directory search: "*" any run, "?" one character, everything
// else itself. Both texts upper-cased already, in one code page.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// The text strictly between the first two double quotes of a line; false with fewer than two.
bool quotedText(std::string_view line, std::string_view& inside);

}  // namespace tamrel
