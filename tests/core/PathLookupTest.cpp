// SPDX-License-Identifier: GPL-3.0-or-later
// Where a project path is looked for: a leading $NAME replaced by its value, a relative path
// read from the project's directory, an unset variable named.
#include <gtest/gtest.h>

#include "project/PathLookup.h"
#include "text/CodePage.h"

namespace tamrel {
namespace {

TEST(PathLookup, AVariableAtTheStartNamesItsDirectory) {
  PathVariables vars;
  vars.set("AVEXT", "/opt/ext/");
  vars.set("home", "C:\\Users\\gis");
  vars.set("REL", "data");
  struct Case {
    const char* path;
    const char* looked;
    const char* unset;
  };
  for (const Case& c : {
           Case{"$AVEXT/dialog.avx", "/opt/ext/dialog.avx", ""},
           Case{"$avext\\dialog.avx", "/opt/ext\\dialog.avx", ""},  // the name ignores case
           Case{"$HOME", "C:\\Users\\gis", ""},
           Case{"$HOME/a.shp", "C:\\Users\\gis/a.shp", ""},
           Case{"$REL/a.shp", "/p/data/a.shp", ""},  // a relative value is read from the project
           Case{"$USEREXT/x.avx", "/p/$USEREXT/x.avx", "USEREXT"},
           Case{"$A-B/x.shp", "/p/$A-B/x.shp", ""},  // no variable: a name that begins with "$"
           Case{"$AVEXT.avx", "/p/$AVEXT.avx", ""},
           Case{"c:/data/$AVEXT/x.shp", "c:/data/$AVEXT/x.shp", ""},  // only at the start
           Case{"data/a.shp", "/p/data/a.shp", ""},
       }) {
    SCOPED_TRACE(c.path);
    const LookedUpPath at = lookupPath(c.path, "/p/", vars, kWindows1251);
    EXPECT_EQ(at.path, c.looked);
    EXPECT_EQ(at.unsetVariable, c.unset);
  }
  EXPECT_EQ(leadingVariable("$HOME"), "HOME");
  EXPECT_EQ(leadingVariable("$"), "");
  EXPECT_FALSE(isVariableName("A B"));
}

}  // namespace
}  // namespace tamrel
