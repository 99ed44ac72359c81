// SPDX-License-Identifier: GPL-3.0-or-later
// The path variables' dialog text: what the user typed becomes mappings, or the first line
// that is none is named with its number.
#include <gtest/gtest.h>

#include "VariablesText.h"

namespace tamrel::presentation {
namespace {

TEST(VariablesText, TypedLinesBecomeMappings) {
  struct Case {
    const char* typed;
    std::vector<std::string> mappings;
  };
  // CR LF, a lone CR and a lone LF each end a line. Blank lines are skipped, outer spaces are
  // trimmed and a leading dollar sign is dropped, so "$HOME" comes back as "HOME".
  const Case cases[] = {
      {"", {}},
      {"AVEXT=C:\\esri\\ext", {"AVEXT=C:\\esri\\ext"}},
      {"  $HOME=D:\\gis  \r\n\r\nAVEXT=C:\\ext\n", {"HOME=D:\\gis", "AVEXT=C:\\ext"}},
      {"A=1\rB=2", {"A=1", "B=2"}},
      {"\n\n  \n", {}},
  };
  for (const Case& c : cases) {
    const VariablesParse parsed = variablesFromText(c.typed);
    EXPECT_FALSE(parsed.error) << c.typed;
    EXPECT_EQ(parsed.mappings, c.mappings) << c.typed;
  }
}

TEST(VariablesText, TheFirstIllShapedLineIsNamedAndNothingIsTaken) {
  // The blank second line still counts, which makes the bad line number 3. "B=" is ill-shaped too,
  // but comes later and is not the one reported; even the valid "A=1" is withheld.
  const VariablesParse parsed = variablesFromText("A=1\r\n\r\nno equals sign\nB=");
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->id(), MessageId::VariablesBadLine);
  EXPECT_NE(parsed.error->render(Language::Russian).find("3"), std::string::npos);
  EXPECT_NE(parsed.error->render(Language::English).find("no equals sign"), std::string::npos);
  EXPECT_TRUE(parsed.mappings.empty());
}

TEST(VariablesText, TheShownTextReadsBackAsTheSameMappings) {
  // The names carry no dollar sign, since reading drops it and the lists would differ.
  const std::vector<std::string> mappings = {"AVEXT=C:\\ext", "HOME=D:\\gis"};
  EXPECT_EQ(variablesFromText(variablesText(mappings)).mappings, mappings);
}

}  // namespace
}  // namespace tamrel::presentation
