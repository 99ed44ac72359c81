// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of an SQL table object: the value of its query or connect line, and the SELECT,
// FROM and WHERE parts of a query.
#pragma once

#include <string>
#include <string_view>

namespace tamrel {

// The lines of an SQL table object, as the loading and the writer both find them: it begins at
// a line holding "(SQLtbl." and its query line is the next one holding "Query:" (any case,
// anywhere in the line).
bool isSqlObjectStart(std::string_view line);
bool isQueryLine(std::string_view line);

// One part of an SQL statement: KeyWord "SELECT", "FROM" or "WHERE" in any case, any other
// word giving an empty text. The keywords are found ignoring case, the part keeps its own,
// and it is trimmed of spaces. Throws a Failure when the SELECT part has no " FROM " after
// it to end at, and the overflow Failure for a keyword beyond the 32,767th character.
std::string GetFromSQL(std::string_view strSQL, std::string_view KeyWord);

// The value of a query or connect line: every marker ("Query:" or "Connect:", any case) and
// every tab removed, the string's own double quotes dropped, \" read as a quote and \\ as a
// backslash, and spaces trimmed from both ends.
std::string SqlLineValue(std::string_view line, std::string_view marker);

// Appends text as the inside of an ArcView string: a quote as \" and a backslash as \\, so
// that SqlLineValue reads back exactly text.
void appendSqlString(std::string& out, std::string_view text);

// The text without the spaces at its two ends (spaces only, as the project's values are trimmed).
std::string_view trimSpaces(std::string_view text);

}  // namespace tamrel
