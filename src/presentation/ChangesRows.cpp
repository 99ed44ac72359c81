// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChangesRows.h"

#include <cstdint>

#include "text/CodePage.h"

namespace tamrel::presentation {

namespace {

// Turns the pending changes of a save into display rows. changesRows chooses the summary and calls
// rowOf for each changed line; rowOf decodes both sides to UTF-8 and passes whole lines and
// excerpts through shownLine, which trims them with the two blank helpers. The excerpts are cut
// from the project's own bytes and decoded only afterwards, and this mark stands where something
// was cut off.
constexpr std::string_view kEllipsis = "…";

// The length of the blank (ASCII white space, no-break space or next-line, as project texts
// decode to them) that `text` ends with at `end`, or begins with at `start`; 0 for none.
std::size_t blankBefore(const std::string& text, std::size_t end) {
  if (end == 0) return 0;
  const char c = text[end - 1];
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return 1;
  // Both bytes must match: A0 alone also ends ordinary letters, such as the Cyrillic Р (D0 A0),
  // which a one-byte test would cut in half.
  if (end >= 2 && text[end - 2] == '\xC2' && (c == '\xA0' || c == '\x85')) return 2;
  return 0;
}

std::size_t blankAt(const std::string& text, std::size_t start) {
  if (start >= text.size()) return 0;
  const char c = text[start];
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return 1;
  if (c == '\xC2' && start + 1 < text.size() && (text[start + 1] == '\xA0' || text[start + 1] == '\x85')) return 2;
  return 0;
}

ChangesRow rowOf(const LineChange& change, MessageId kind, const CodePage& codePage) {
  ChangesRow row;
  row.line = change.line;
  row.kind = kind;
  row.beforeLine = codePage.toUtf8(change.oldText);
  row.afterLine = codePage.toUtf8(change.newText);
  row.beforeShown = shownLine(row.beforeLine);
  row.afterShown = shownLine(row.afterLine);
  row.unchanged = change.oldText == change.newText;
  const std::string* sides[] = {&change.oldText, &change.newText};
  std::string* shown[] = {&row.before, &row.after};
  for (int i = 0; i < 2; ++i) {
    // Each side is cut against the other, hence 1 - i. The ellipsis is added after shownLine has
    // trimmed the part, so a part "\tabc" cut at its start shows as "…abc".
    const LineExcerpt part = excerptAroundChange(*sides[i], *sides[1 - i]);
    *shown[i] = std::string(part.cutStart ? kEllipsis : "") + shownLine(codePage.toUtf8(part.text)) +
                std::string(part.cutEnd ? kEllipsis : "");
  }
  return row;
}

}  // namespace

std::string shownLine(std::string utf8) {
  for (char& c : utf8)
    if (c == '\t') c = ' ';
  // For a tab, "A B", a space and a no-break space (7 bytes), start stops at 1 and end goes 7, 5,
  // 4, leaving "A B". In an all-blank line start reaches the size, the second loop never runs and
  // the result is empty.
  std::size_t start = 0, end = utf8.size();
  while (std::size_t n = blankAt(utf8, start)) start += n;
  while (end > start)
    if (std::size_t n = blankBefore(utf8, end)) end -= n;
    else break;
  return utf8.substr(start, end - start);
}

ChangesRows changesRows(const ProjectChanges& changes, const CodePage& codePage) {
  ChangesRows view;
  // A failure takes precedence over the counts, yet the rows for whatever changes were gathered
  // are still listed below it. With neither, the summary keeps its default, ChangesNone.
  if (changes.failure)
    view.summary = Message(MessageId::ChangesStop).in(codePage).failure(*changes.failure);
  else if (!changes.empty())
    view.summary = Message(MessageId::ChangesCounts)
                       .number(static_cast<std::int64_t>(changes.paths.size()))
                       .number(static_cast<std::int64_t>(changes.sqlObjects.size()));
  for (const LineChange& c : changes.paths) view.rows.push_back(rowOf(c, MessageId::ChangesKindPath, codePage));
  // Both lines are listed even if only one changed, so 3 paths and 2 objects give 7 rows.
  for (const SqlObjectChange& o : changes.sqlObjects) {
    view.rows.push_back(rowOf(o.query, MessageId::ChangesKindQuery, codePage));
    view.rows.push_back(rowOf(o.connect, MessageId::ChangesKindConnect, codePage));
  }
  return view;
}

}  // namespace tamrel::presentation
