// SPDX-License-Identifier: GPL-3.0-or-later
#include "sql/SqlText.h"

#include <algorithm>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel {

// Almost no line of a project holds "(" or ":", and both the loading and the writer look at
// every line: a byte search for that character comes first.
bool isSqlObjectStart(std::string_view line) { return containsIgnoreCase(line, "(SQLtbl.", kFormatWords); }

bool isQueryLine(std::string_view line) {
  for (std::size_t from = 0;;) {
    const std::size_t colon = line.find(':', from);
    if (colon == std::string_view::npos) return false;
    if (colon >= 5 && equalsIgnoreCase(line.substr(colon - 5, 6), "Query:", kFormatWords)) return true;
    from = colon + 1;
  }
}


namespace {

// Where an ASCII keyword, given in capitals, first occurs in text, ignoring case. The code
// page upper-cases only a-z to A-Z among the ASCII letters and maps no other byte onto them,
// so a byte matches a capital exactly when it is that capital or its small letter; every
// other byte must match itself.
std::size_t findKeyword(std::string_view text, std::string_view capitals) {
  const std::size_t n = capitals.size();
  if (n == 0) return 0;
  if (text.size() < n) return std::string_view::npos;
  auto matches = [](char byte, char capital) {
    return byte == capital || (capital >= 'A' && capital <= 'Z' && byte == static_cast<char>(capital + 32));
  };
  const char first = capitals[0];
  const char firstSmall = first >= 'A' && first <= 'Z' ? static_cast<char>(first + 32) : first;
  const std::size_t last = text.size() - n;
  for (std::size_t i = 0; i <= last; ++i) {
    if (text[i] != first && text[i] != firstSmall) continue;
    std::size_t k = 1;
    while (k < n && matches(text[i + k], capitals[k])) ++k;
    if (k == n) return i;
  }
  return std::string_view::npos;
}

// 1-based position of the first occurrence, 0 when none; positions are 16-bit numbers.
int position(std::string_view text, std::string_view capitals) {
  const std::size_t p = findKeyword(text, capitals);
  if (p == std::string_view::npos) return 0;
  if (p + 1 > static_cast<std::size_t>(kMax16)) throw overflowFailure();
  return static_cast<int>(p + 1);
}

// The text from the 1-based position start, at most length characters; a negative length
// (the keyword that ends the part is missing or comes before the one that starts it) is
// refused with the reason.
std::string middle(std::string_view text, int start, int length, MessageId reason) {
  if (length < 0) throw Failure(failure::kInvalidCall, Message(reason), "GetFromSQL");
  const std::size_t from = static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return {};
  return std::string(text.substr(from, static_cast<std::size_t>(length)));
}

std::string middle(std::string_view text, int start) {
  const std::size_t from = static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return {};
  return std::string(text.substr(from));
}

}  // namespace

std::string_view trimSpaces(std::string_view text) {
  const std::size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return text.substr(b, text.find_last_not_of(' ') + 1 - b);
}

std::string GetFromSQL(std::string_view strSQL, std::string_view KeyWord) {
  const std::string word = kFormatWords.upper(KeyWord);
  std::string part;
  if (word == "SELECT") {
    const int p = position(strSQL, "SELECT ");
    const int q = position(strSQL, " FROM ");
    part = middle(strSQL, p + 6, q - p - 6, MessageId::FailSqlNoFromAfterSelect);
  } else if (word == "FROM") {
    const int p = position(strSQL, " FROM ");
    const int q = position(strSQL, " WHERE ");
    part = q != 0 ? middle(strSQL, p + 5, q - p - 5, MessageId::FailSqlNoFromBeforeWhere)
                   : middle(strSQL, p + 5);
  } else if (word == "WHERE") {
    const int p = position(strSQL, " WHERE ");
    if (p != 0) part = middle(strSQL, p + 6);
  }
  return std::string(trimSpaces(part));
}

std::string SqlLineValue(std::string_view line, std::string_view marker) {
  // Markers out, then tabs out; the value is an ArcView string, so its enclosing double quotes
  // go while an escaped quote (\") and an escaped backslash (\\) are characters of the SQL;
  // any other backslash is the SQL's own. Then spaces are trimmed: removing other bytes never
  // puts a space at an end that was not there. The markers are cut as StrTran cuts them, one
  // pass, left to right.
  std::string s;
  appendStrTran(s, marker, line, "", kFormatWords);
  std::size_t to = 0;
  for (std::size_t from = 0; from < s.size(); ++from) {
    const char c = s[from];
    if (c == '\t' || c == '"') continue;
    if (c == '\\' && from + 1 < s.size() && (s[from + 1] == '"' || s[from + 1] == '\\')) ++from;
    s[to++] = s[from];
  }
  s.resize(to);
  const std::string_view t = trimSpaces(s);
  if (t.size() != s.size()) s = std::string(t);
  return s;
}

void appendSqlString(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
}

}  // namespace tamrel
