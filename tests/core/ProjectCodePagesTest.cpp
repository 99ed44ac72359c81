// SPDX-License-Identifier: GPL-3.0-or-later
// The code page a project opens in: the run's option, else the choice made for that very
// project, else Windows-1251; and the remembered choices as the settings keep them.
#include <gtest/gtest.h>

#include "project/ProjectCodePages.h"

namespace tamrel {
namespace {

TEST(ProjectCodePages, AChoiceHoldsForItsOwnProjectOnly) {
  ProjectCodePages pages;
  pages.choose("/data/de/bayern.apr", kWindows1252);
  pages.choose("/data/gr/athen.apr", kWindows1253);
  struct Case {
    const char* name;
    const char* project;
    const CodePage* forTheRun;
    const CodePage* expected;
  };
  const Case cases[] = {
      {"the German project", "/data/de/bayern.apr", nullptr, &kWindows1252},
      {"the Greek project", "/data/gr/athen.apr", nullptr, &kWindows1253},
      {"a Russian project opened after them", "/data/ru/moskva.apr", nullptr, &kWindows1251},
      {"a name differing in case is another file", "/data/de/Bayern.apr", nullptr, &kWindows1251},
      {"the run's option beats the choice", "/data/de/bayern.apr", &kCp866, &kCp866},
      {"the run's option for a project without a choice", "/data/ru/moskva.apr", &kWindows1250, &kWindows1250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(&pages.forOpening(c.project, c.forTheRun), c.expected);
  }
  // Choosing again replaces the choice; choosing Windows-1251 is a choice like any other.
  pages.choose("/data/de/bayern.apr", kWindows1251);
  EXPECT_EQ(pages.chosenFor("/data/de/bayern.apr"), &kWindows1251);
  EXPECT_EQ(pages.chosenFor("/data/ru/moskva.apr"), nullptr);
}

TEST(ProjectCodePages, TheChoicesComeBackFromTheirLinesAndBadLinesArePassedOver) {
  ProjectCodePages pages;
  pages.choose("/a.apr", kWindows1252);
  pages.choose("/b c.apr", kCp866);
  pages.choose("/a.apr", kWindows1257);  // the latest choice for /a.apr, now the most recent
  const std::vector<std::string> lines = pages.lines();
  EXPECT_EQ(lines, (std::vector<std::string>{"1257\t/a.apr", "866\t/b c.apr"}));
  const ProjectCodePages back = ProjectCodePages::fromLines(
      {lines[0], lines[1], "437\t/unknown.apr", "1252", "x\t/bad.apr", "1252\t", "1250\t/a.apr", "1253\t/tab\tin.apr"});
  EXPECT_EQ(back.chosenFor("/a.apr"), &kWindows1257) << "the first line of a name holds";
  EXPECT_EQ(back.chosenFor("/b c.apr"), &kCp866);
  EXPECT_EQ(back.chosenFor("/unknown.apr"), nullptr);
  EXPECT_EQ(back.chosenFor("/bad.apr"), nullptr);
  EXPECT_EQ(back.chosenFor("/tab\tin.apr"), &kWindows1253) << "only the first TAB separates";
}

TEST(ProjectCodePages, OnlyTheMostRecentChoicesAreKept) {
  ProjectCodePages pages;
  for (std::size_t i = 0; i <= ProjectCodePages::kLimit; ++i) pages.choose("/p" + std::to_string(i) + ".apr", kWindows1252);
  EXPECT_EQ(pages.lines().size(), ProjectCodePages::kLimit);
  EXPECT_EQ(pages.chosenFor("/p0.apr"), nullptr) << "the oldest is forgotten";
  EXPECT_EQ(pages.chosenFor("/p1.apr"), &kWindows1252);
}

}  // namespace
}  // namespace tamrel
