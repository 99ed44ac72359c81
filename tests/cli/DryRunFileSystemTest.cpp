// SPDX-License-Identifier: GPL-3.0-or-later
// The dry run's file system against the real one: what a dry run records as made must answer
// every later question as the real file, once made, would; a name beginning with "." is made
// all the same but stays hidden, as the real file system hides it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DryRunFileSystem.h"
#include "Scripted.h"
#include "platform/NativeFileSystem.h"

namespace tamrel {
namespace {

using test::TempDir;

TEST(DryRunFileSystem, AMadeDotFileIsHiddenAsTheRealOneWouldBe) {
  TempDir dry, real;
  for (const TempDir* d : {&dry, &real}) {
    d->write("data/roads.shp", "shape");
    d->write("new/kept.shp", "there before");
  }
  NativeFileSystem dryReal, realFs;
  cli::DryRunFileSystem dryFs(dryReal);
  // The same steps: copies to a plain and to a hidden name, a save to a hidden name.
  auto steps = [](FileSystem& fs, const std::string& dir) {
    fs.copyFile(dir + "data/roads.shp", dir + "new/roads.shp", false);
    fs.copyFile(dir + "data/roads.shp", dir + "new/.roads.shp", false);
    fs.writeFileAtomic(dir + "new/.p.apr", "text\r\n");
  };
  steps(dryFs, dry.dir());
  steps(realFs, real.dir());
  ASSERT_FALSE(dry.exists("new/roads.shp")) << "a dry run makes nothing";
  ASSERT_FALSE(dry.exists("new/.roads.shp"));
  ASSERT_TRUE(real.exists("new/.roads.shp"));

  struct Case {
    const char* pattern;
    bool directoriesToo;
    std::vector<std::string> found;  // what both find, in this order
  };
  const std::vector<Case> cases = {
      {"new/*.*", false, {"kept.shp", "roads.shp"}},
      {"new/*", true, {"kept.shp", "roads.shp"}},
      {"new/.*", false, {}},
      {"new/?roads.*", false, {}},
      {"new/.roads.shp", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> dryFound = dryFs.find(dry.dir() + c.pattern, c.directoriesToo);
    std::vector<std::string> realFound = realFs.find(real.dir() + c.pattern, c.directoriesToo);
    std::sort(dryFound.begin(), dryFound.end());
    std::sort(realFound.begin(), realFound.end());
    EXPECT_EQ(realFound, c.found) << c.pattern;
    EXPECT_EQ(dryFound, c.found) << c.pattern;
  }
  for (const char* name : {"new/roads.shp", "new/.roads.shp", "new/.p.apr", "new/kept.shp"})
    EXPECT_EQ(dryFs.entryExists(dry.dir() + name), realFs.entryExists(real.dir() + name)) << name;
  // Wine gives a file whose name begins with "." the hidden attribute, which no copy on
  // Windows itself gets: ordinary files are compared by the plain names.
  for (const char* name : {"new/roads.shp", "new/kept.shp", "data/roads.shp"})
    EXPECT_EQ(dryFs.fileExists(dry.dir() + name), realFs.fileExists(real.dir() + name)) << name;
}

}  // namespace
}  // namespace tamrel
