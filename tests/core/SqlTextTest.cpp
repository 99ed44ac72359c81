// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting a query into its SELECT, FROM and WHERE parts, and the values of query and
// connect lines.
#include <gtest/gtest.h>

#include "Scripted.h"
#include "sql/SqlText.h"
#include "text/Failure.h"

namespace tamrel {
namespace {

using test::cp;

TEST(GetFromSQL, CutsTheThreeParts) {
  struct Case {
    const char* name;
    std::string sql, select, from, where;
  };
  // The cases fix what counts as a keyword: the word in Latin letters with a plain space next to
  // it. A parenthesis, a tab, a control byte or the end of the text does not replace the space,
  // and the word then stays part of the text: "SELECT a FROM t WHERE" gives "t WHERE" as FROM. The
  // first keyword that qualifies wins, so in "SELECT (SELECT 1 FROM(u)) FROM t" the cut falls at
  // the second FROM.
  const std::vector<Case> cases = {
      {"order by stays in WHERE", "SELECT a, b FROM t WHERE x = 1 ORDER BY a", "a, b", "t", "x = 1 ORDER BY a"},
      {"lower case, no WHERE", "select * from t1, t2", "*", "t1, t2", ""},
      {"mixed case keeps the text's own case", "SeLeCt Name FrOm Roads wHeRe Id = 'Ab'", "Name", "Roads", "Id = 'Ab'"},
      {"extra spaces vanish", "SELECT  a  FROM t", "a", "t", ""},
      {"spaces around every part", "SELECT   a    FROM   t    WHERE   x   ", "a", "t", "x"},
      {"order by stays in FROM without WHERE", "SELECT a FROM t ORDER BY a", "a", "t ORDER BY a", ""},
      {"WHERE next to a parenthesis is not found", "SELECT a FROM t WHERE(x = 1)", "a", "t WHERE(x = 1)", ""},
      {"FROM next to a parenthesis is not found, the next one is",
       "SELECT (SELECT 1 FROM(u)) FROM t", "(SELECT 1 FROM(u))", "t", ""},
      {"the first of several WHERE", "SELECT a FROM t WHERE x IN (SELECT y FROM u WHERE z)", "a", "t",
       "x IN (SELECT y FROM u WHERE z)"},
      {"Cyrillic text is kept", cp("SELECT имя FROM дороги WHERE тип = 'Шоссе'"), cp("имя"), cp("дороги"),
       cp("тип = 'Шоссе'")},
      {"WHERE at the very end is not found", "SELECT a FROM t WHERE", "a", "t WHERE", ""},
      {"a Cyrillic look-alike letter makes no keyword", cp("SELECT a FRОM b FROM t"), cp("a FRОM b"), "t", ""},
      {"a keyword cut by a tab or a control byte is none", "SELECT a\tFROM b\x01WHERE c FROM t", "a\tFROM b\x01WHERE c",
       "t", ""},
  };
  // Asks for the three parts of the same query, so a keyword missed in one part must turn up as
  // text in its neighbour.
  for (const auto& c : cases) {
    EXPECT_EQ(GetFromSQL(c.sql, "SELECT"), c.select) << c.name;
    EXPECT_EQ(GetFromSQL(c.sql, "FROM"), c.from) << c.name;
    EXPECT_EQ(GetFromSQL(c.sql, "WHERE"), c.where) << c.name;
  }
}

TEST(GetFromSQL, KeyWordInAnyCaseAndOtherWordsGiveNothing) {
  const std::string sql = "SELECT a FROM t WHERE x = 1";
  EXPECT_EQ(GetFromSQL(sql, "select"), "a");
  EXPECT_EQ(GetFromSQL(sql, "From"), "t");
  EXPECT_EQ(GetFromSQL(sql, "wHERE"), "x = 1");
  // A word other than the three keywords, or an empty one, gives an empty text and no failure.
  EXPECT_EQ(GetFromSQL(sql, "ORDER"), "");
  EXPECT_EQ(GetFromSQL(sql, ""), "");
}

TEST(GetFromSQL, RefusesWhatCannotBeCut) {
  struct Case {
    const char* name;
    std::string sql, keyword;
    int number;
  };
  // FROM starts at character 7 + 32770 + 2 = 32779, beyond the 32767 that a 16-bit position can
  // hold.
  const std::string farFrom = "SELECT " + std::string(32770, 'a') + " FROM t";
  // A part needs its end after its start. SELECT is closed by FROM, so a FROM that is absent or
  // stands earlier makes the cut impossible; in the same way a WHERE before FROM spoils the FROM
  // part. An absent WHERE is no failure, because FROM then runs to the end.
  const std::vector<Case> cases = {
      {"no FROM", "SELECT a", "SELECT", failure::kInvalidCall},
      {"FROM next to a parenthesis only", "SELECT a FROM(t)", "SELECT", failure::kInvalidCall},
      {"FROM before SELECT", "x FROM t SELECT a", "SELECT", failure::kInvalidCall},
      {"WHERE before FROM", "SELECT a WHERE x FROM t", "FROM", failure::kInvalidCall},
      {"FROM beyond the 32,767th character", farFrom, "SELECT", failure::kOverflow},
  };
  for (const auto& c : cases) {
    try {
      GetFromSQL(c.sql, c.keyword);
      // Reached when GetFromSQL returns normally, which is itself the error here. An exception of
      // another type is not caught and fails the test through the framework.
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, c.number) << c.name;
      EXPECT_FALSE(f.description.empty()) << c.name;
    }
  }
}

TEST(SqlLineValue, RemovesMarkersTabsQuotesAndOuterSpaces) {
  struct Case {
    const char* name;
    std::string line, marker, value;
  };
  // Markers, tabs and quotes are removed wherever they stand, not just at the ends, and nothing is
  // put in their place. So "SELECT<tab>a" becomes "SELECTa", and taking "QUERY:" out from between
  // two spaces leaves both of them. Spaces are trimmed last in effect: those inside the quotes at
  // either end go too, while inner ones stay.
  const std::vector<Case> cases = {
      {"query line", "\tQuery:\t\"SELECT a FROM t\"", "Query:", "SELECT a FROM t"},
      {"marker in lower case", "\tquery:\t\"SELECT a FROM t\"", "Query:", "SELECT a FROM t"},
      {"marker inside the text is removed too", "\tQuery:\t\"SELECT QUERY: FROM t\"", "Query:", "SELECT  FROM t"},
      {"spaces inside quotes trimmed", "  Connect:\t\"  dsn=gis  \"  ", "Connect:", "dsn=gis"},
      {"a quote of the SQL text is lost", "\tQuery:\t\"SELECT a FROM t WHERE n = \"\"x\"\"\"", "Query:",
       "SELECT a FROM t WHERE n = x"},
      {"a line without the marker", "\t\"dsn=gis\"", "Connect:", "dsn=gis"},
      {"tabs inside the text go", "Query:\t\"SELECT\ta FROM t\"", "Query:", "SELECTa FROM t"},
      {"empty", "", "Connect:", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SqlLineValue(c.line, c.marker), c.value) << c.name;
}

}  // namespace
}  // namespace tamrel
