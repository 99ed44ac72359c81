// Mapping files: what is a rule, what is a comment, what is refused, and that what the
// writer writes reads back as the same rules.
#include <gtest/gtest.h>

#include "Scripted.h"
#include "replace/PathMapping.h"

namespace tamrel {
namespace {

using test::cp;

TEST(PathMapping, ReadsRulesAndSkipsBlankAndCommentLines) {
  const auto parsed = parseMapping(
      "\xEF\xBB\xBF# a comment\tholding a tab\n"
      "c:/data/\t/srv/gis/\r\n"
      "\n"
      "   \n"
      "  # indented comment\n"
      "Z:\\Карты\\\t/mnt/карты/\n"
      "old/\t\n"
      "last/\tno newline at the end", kWindows1251);
  ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].message;
  ASSERT_EQ(parsed.rules.size(), 4u);
  EXPECT_EQ(parsed.rules[0].oldPath, "c:/data/");
  EXPECT_EQ(parsed.rules[0].newPath, "/srv/gis/");
  EXPECT_EQ(parsed.rules[0].line, 2);
  EXPECT_EQ(parsed.rules[1].oldPath, cp("Z:\\Карты\\"));
  EXPECT_EQ(parsed.rules[1].newPath, cp("/mnt/карты/"));
  EXPECT_EQ(parsed.rules[1].line, 6);
  EXPECT_EQ(parsed.rules[2].newPath, "");
  EXPECT_EQ(parsed.rules[3].newPath, "no newline at the end");
}

TEST(PathMapping, RefusesLinesThatAreNoRuleNamingTheirLine) {
  struct Case {
    const char* name;
    const char* text;
  };
  for (const Case& c : {Case{"no tab", "c:/data/ /srv/\n"}, Case{"empty old", "\t/srv/\n"},
                        Case{"two tabs", "a/\tb/\tc/\n"}, Case{"outside the code page", "a/\t/srv/数据/\n"}}) {
    const auto parsed = parseMapping(std::string("ok/\tfine/\n") + c.text, kWindows1251);
    EXPECT_EQ(parsed.rules.size(), 1u) << c.name;
    ASSERT_EQ(parsed.errors.size(), 1u) << c.name;
    EXPECT_EQ(parsed.errors[0].line, 2) << c.name;
    EXPECT_FALSE(parsed.errors[0].message.empty()) << c.name;
  }
}

TEST(PathMapping, WhatTheWriterWritesReadsBackAsItsRulesOnly) {
  MappingWriter w(kWindows1251);
  w.comment("found 3 of 3\nsecond line");
  EXPECT_TRUE(w.rule(cp("c:/данные/"), "/srv/new/"));
  w.blank();
  w.commentedRule("c:/x/", "/srv/choice/");
  EXPECT_FALSE(w.rule("a\tb/", "/srv/"));
  EXPECT_FALSE(w.rule("c:/y/", "/srv/\n/z/"));
  EXPECT_FALSE(w.rule("#c:/y/", "/srv/"));
  EXPECT_FALSE(w.rule("", "/srv/"));
  const auto parsed = parseMapping(w.text(), kWindows1251);
  EXPECT_TRUE(parsed.errors.empty());
  ASSERT_EQ(parsed.rules.size(), 1u);
  EXPECT_EQ(parsed.rules[0].oldPath, cp("c:/данные/"));
  EXPECT_EQ(parsed.rules[0].newPath, "/srv/new/");
  // A choice becomes a rule when its "# " is taken away.
  std::string text = w.text();
  const std::size_t at = text.find("# c:/x/");
  ASSERT_NE(at, std::string::npos);
  text.erase(at, 2);
  EXPECT_EQ(parseMapping(text, kWindows1251).rules.size(), 2u);
}

}  // namespace
}  // namespace tamrel
