// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the view of a save's changes, without a window: the sentence above them, the
// order and kinds of the rows, the excerpts around a change in a long line, the whole lines
// in the project's code page and the grey line of an SQL object.
#include <gtest/gtest.h>

#include "ChangesRows.h"
#include "Scripted.h"
#include "text/CodePage.h"
#include "text/Failure.h"

namespace tamrel::presentation {
namespace {

// A failure outranks the counts: the third case still holds one path and one SQL object, yet its
// sentence tells only of the stop. The object adds 1 though it brings two lines, the second of
// them unchanged.
TEST(ChangesRows, TheSentenceAboveTheList) {
  ProjectChanges none;
  EXPECT_EQ(changesRows(none, kWindows1251).summary.render(Language::Russian),
            "Сохранение ничего не изменит в файле проекта.");
  ProjectChanges some;
  some.paths.push_back({2, "a", "b"});
  some.sqlObjects.push_back({{5, "q", "Q"}, {6, "c", "c"}});
  EXPECT_EQ(changesRows(some, kWindows1251).summary.render(Language::English),
            "Saving would change paths: 1, SQL objects: 1.");
  ProjectChanges stopped = some;
  // The literal is split because a hex escape takes in each hex digit after it, so the "e" would
  // join \xDF. Byte DF is ß in Windows-1252 but Я in Windows-1251, so the code page passed decides
  // how the failure's text reads.
  stopped.failure = Failure(76, Message(MessageId::FailPathNotFound).text("Stra\xDF" "e"), "Writer");
  EXPECT_EQ(changesRows(stopped, kWindows1252).summary.render(Language::Russian),
            "Сохранение остановится: Путь не найден (Straße)");
}

TEST(ChangesRows, EachChangedLineInFileOrderThenEachSqlObjectsTwoLines) {
  ProjectChanges changes;
  changes.paths.push_back({3, "\t(Path \"c:/Stra\xDF" "e/x.shp\")", "\t(Path \"d:/Stra\xDF" "e/x.shp\")"});
  changes.sqlObjects.push_back({{10, "select", "SELECT"}, {11, "same\tline", "same\tline"}});
  const ChangesRows view = changesRows(changes, kWindows1252);
  // One path row plus the object's query and connect rows make 3; a connect line with equal texts
  // is still listed, flagged as unchanged.
  ASSERT_EQ(view.rows.size(), 3u);
  const ChangesRow& path = view.rows[0];
  EXPECT_EQ(path.line, 3);
  EXPECT_EQ(path.kind, MessageId::ChangesKindPath);
  EXPECT_EQ(path.before, "(Path \"c:/Straße/x.shp\")") << "tabs as blanks, blanks at the ends left out";
  EXPECT_EQ(path.afterLine, "\t(Path \"d:/Straße/x.shp\")") << "the whole line exactly, in the project's code page";
  EXPECT_EQ(path.afterShown, "(Path \"d:/Straße/x.shp\")");
  EXPECT_FALSE(path.unchanged);
  EXPECT_EQ(view.rows[1].kind, MessageId::ChangesKindQuery);
  EXPECT_EQ(view.rows[2].kind, MessageId::ChangesKindConnect);
  EXPECT_TRUE(view.rows[2].unchanged);
  EXPECT_EQ(view.rows[2].before, "same line");
}

TEST(ChangesRows, ALongLineShowsThePartAroundItsChange) {
  // 200 + 3 + 200 gives lines of 403 bytes, far above the 120 allowed for the excerpt below.
  const std::string head(200, 'a'), tail(200, 'z');
  ProjectChanges changes;
  changes.sqlObjects.push_back({{1, head + "OLD" + tail, head + "NEW" + tail}, {2, "c", "c"}});
  // The row is copied, since a reference would point into a temporary that ends with this
  // statement.
  const ChangesRow row = changesRows(changes, kWindows1251).rows[0];
  // The ellipsis takes three bytes in UTF-8, hence the 3 here and at the end of the other excerpt.
  EXPECT_EQ(row.before.substr(0, 3), "…");
  EXPECT_NE(row.before.find("OLD"), std::string::npos);
  EXPECT_EQ(row.after.substr(row.after.size() - 3), "…");
  EXPECT_NE(row.after.find("NEW"), std::string::npos);
  EXPECT_LT(row.after.size(), 120u) << "the common parts are left out";
  EXPECT_EQ(row.afterLine, head + "NEW" + tail);
}

TEST(ChangesRows, ShownLinesLoseTheirBlanksAtTheEndsOnly) {
  // \xC2\xA0 is the no-break space in UTF-8: both its bytes must go, while the two-byte Ж stays
  // whole.
  const std::pair<const char*, const char*> cases[] = {
      {"\t a\tb \t", "a b"}, {"\xC2\xA0x\xC2\xA0", "x"}, {"   ", ""}, {"", ""}, {"Ж", "Ж"}};
  for (const auto& [line, shown] : cases) EXPECT_EQ(shownLine(line), shown) << line;
}

}  // namespace
}  // namespace tamrel::presentation
