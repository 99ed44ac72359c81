// SPDX-License-Identifier: GPL-3.0-or-later
// The part of a long changed line that the changes view shows: the difference with a little
// of what both sides share around it, so that two long lines never look the same.
#include <gtest/gtest.h>

#include "project/Changes.h"

namespace tamrel {
namespace {

std::string shown(const LineExcerpt& e) {
  return (e.cutStart ? "<" : "") + std::string(e.text) + (e.cutEnd ? ">" : "");
}

TEST(ChangesExcerpt, KeepsTheDifferenceAndALittleAroundIt) {
  const std::string head(100, 'a'), tail(100, 'z');
  struct Case {
    const char* name;
    std::string text, other;
    std::size_t context, whole;
    std::string expected;
  };
  const Case cases[] = {
      {"a short line is whole", "SELECT a FROM t", "SELECT b FROM t", 4, 80, "SELECT a FROM t"},
      {"a change in the middle", head + "OLD" + tail, head + "NEW" + tail, 4, 80, "<aaaaOLDzzzz>"},
      {"a change at the start", "OLD" + tail, "NEW" + tail, 4, 80, "OLDzzzz>"},
      {"a change at the end", head + "OLD", head + "NEW", 4, 80, "<aaaaOLD"},
      {"the other side is longer", head + tail, head + "INSERTED" + tail, 4, 80, "<aaaazzzz>"},
      {"and shorter", head + "INSERTED" + tail, head + tail, 4, 80, "<aaaaINSERTEDzzzz>"},
      {"repeats at the seam are not counted twice", head + "a" + tail, head + tail, 2, 80, "<aaazz>"},
      {"context wider than the common parts", "xOLDy" + std::string(90, 'q'), "xNEWy" + std::string(90, 'q'), 200,
       80, "xOLDy" + std::string(90, 'q')},
      {"equal lines", head, head, 4, 80, "<aaaa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shown(excerptAroundChange(c.text, c.other, c.context, c.whole)), c.expected);
  }
}

}  // namespace
}  // namespace tamrel
