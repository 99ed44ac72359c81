#include "sql/SqlText.h"

#include <algorithm>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel {

namespace {

// 1-based position of the first occurrence, 0 when none; positions are 16-bit numbers.
int position(std::string_view upperText, std::string_view what) {
  const std::size_t p = upperText.find(what);
  if (p == std::string_view::npos) return 0;
  if (p + 1 > static_cast<std::size_t>(kMax16)) throw overflowFailure();
  return static_cast<int>(p + 1);
}

// The text from the 1-based position start, at most length characters; a negative length
// (the keyword that ends the part is missing or comes before the one that starts it) is
// refused with the reason.
std::string middle(std::string_view text, int start, int length, const char* reasonUtf8) {
  if (length < 0) throw Failure(failure::kInvalidCall, cp1251::ru(reasonUtf8), "GetFromSQL");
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
  const std::string upperSql = cp1251::upper(strSQL);
  const std::string word = cp1251::upper(KeyWord);
  std::string part;
  if (word == "SELECT") {
    const int p = position(upperSql, "SELECT ");
    const int q = position(upperSql, " FROM ");
    part = middle(strSQL, p + 6, q - p - 6, "Не удается выделить часть SELECT запроса: нет \" FROM \" после \"SELECT \"");
  } else if (word == "FROM") {
    const int p = position(upperSql, " FROM ");
    const int q = position(upperSql, " WHERE ");
    part = q != 0 ? middle(strSQL, p + 5, q - p - 5, "Не удается выделить часть FROM запроса: нет \" FROM \" перед \" WHERE \"")
                   : middle(strSQL, p + 5);
  } else if (word == "WHERE") {
    const int p = position(upperSql, " WHERE ");
    if (p != 0) part = middle(strSQL, p + 6);
  }
  return std::string(trimSpaces(part));
}

std::string SqlLineValue(std::string_view line, std::string_view marker) {
  std::string s;
  appendStrTran(s, marker, line, "");
  // Trimmed, then without c, all within the one string: the kept bytes only move forward.
  auto trimWithout = [&s](char c) {
    const std::string_view t = trimSpaces(s);
    if (t.empty()) {
      s.clear();
      return;
    }
    const std::size_t from = static_cast<std::size_t>(t.data() - s.data());
    std::size_t to = 0;
    for (std::size_t i = from; i < from + t.size(); ++i)
      if (s[i] != c) s[to++] = s[i];
    s.resize(to);
  };
  trimWithout('\t');
  trimWithout('"');
  const std::string_view t = trimSpaces(s);
  if (t.size() != s.size()) s = std::string(t);
  return s;
}

}  // namespace tamrel
