// SPDX-License-Identifier: GPL-3.0-or-later
// The found places as the find dialog offers and writes them: the likeliest first, and a
// relative project's paths kept relative where the files were found inside its directory.
#include <gtest/gtest.h>

#include "find/FoundPlaces.h"

namespace tamrel {
namespace {

// Checks by tables of cases how candidate directories are ranked and how the chosen one is then
// spelled. The ranking test joins its result into one string, a space after each directory, so a
// single comparison catches a wrong order as well as a lost or extra candidate.
std::string order(const std::vector<MoveCandidate>& candidates) {
  std::string out;
  for (const MoveCandidate& c : candidates) out += c.directory + " ";
  return out;
}

TEST(FoundPlaces, TheMostFoundFirstThenTheNearestToTheOldPlace) {
  // The far archive stands ahead of nearer places with equal numbers, so handing the list back
  // unsorted fails the cases that rank by nearness.
  const std::vector<MoveCandidate> found = {
      {"/archive/2019/county/roads/", 2, 2},  // far from the old place
      {"/home/gis/projects/roads/", 2, 2},    // beside it
      {"/home/gis/old/roads/", 2, 2},         // a little further
      {"/backup/roads/", 3, 3},               // most files: first whatever its place
      {"/home/gis/projects/x/roads/", 1, 2},
  };
  struct Case {
    const char* name;
    const char* oldDirectory;
    // A relative old place is judged from here: data/ under /home/gis/projects/ must rank as
    // /home/gis/projects/data/ does.
    const char* home;
    std::string expected;
  };
  // Shared names at either end of the path decide ties. Against /home/gis/projects/data/,
  // projects/roads shares three leading names, old/roads two, the archive none. Against
  // c:/archive/2019/county/roads/ the archive shares four closing names, the others only roads.
  const Case cases[] = {
      {"an absolute old place", "/home/gis/projects/data/", "/elsewhere/",
       "/backup/roads/ /home/gis/projects/roads/ /home/gis/old/roads/ /archive/2019/county/roads/ "
       "/home/gis/projects/x/roads/ "},
      {"a relative one, inside the project's directory", "data/", "/home/gis/projects/",
       "/backup/roads/ /home/gis/projects/roads/ /home/gis/old/roads/ /archive/2019/county/roads/ "
       "/home/gis/projects/x/roads/ "},
      {"a Windows path shares nothing here: the finder's order stays", "c:\\gis\\data\\", "/home/gis/projects/",
       "/backup/roads/ /archive/2019/county/roads/ /home/gis/projects/roads/ /home/gis/old/roads/ "
       "/home/gis/projects/x/roads/ "},
      {"a folder moved whole keeps its names at the end", "c:/archive/2019/county/roads/", "/",
       "/backup/roads/ /archive/2019/county/roads/ /home/gis/projects/roads/ /home/gis/old/roads/ "
       "/home/gis/projects/x/roads/ "},
      {"near the archive", "/archive/2019/county/data/", "/", "/backup/roads/ /archive/2019/county/roads/ "
       "/home/gis/projects/roads/ /home/gis/old/roads/ /home/gis/projects/x/roads/ "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(order(likeliestFirst(found, c.oldDirectory, c.home)), c.expected);
  }
}

TEST(FoundPlaces, ARelativeProjectStaysRelativeInsideItsDirectory) {
  struct Case {
    const char* name;
    const char* oldDirectory;
    const char* found;
    const char* home;
    const char* expected;
  };
  // The closing slash of home keeps /home/gis/p/ from matching /home/gis/p2/data/. Cutting home
  // from itself would leave an empty text, so that case expects the absolute path.
  const Case cases[] = {
      {"relative, found inside", "data/", "/home/gis/p/moved/data/", "/home/gis/p/", "moved/data/"},
      {"relative with backslashes, found inside", "data\\", "/home/gis/p/moved/", "/home/gis/p/", "moved/"},
      {"relative, found outside", "data/", "/mnt/disk/data/", "/home/gis/p/", "/mnt/disk/data/"},
      {"a sibling whose name begins like the directory", "data/", "/home/gis/p2/data/", "/home/gis/p/",
       "/home/gis/p2/data/"},
      {"relative, found in the directory itself", "data/", "/home/gis/p/", "/home/gis/p/", "/home/gis/p/"},
      {"absolute stays absolute", "/old/data/", "/home/gis/p/moved/", "/home/gis/p/", "/home/gis/p/moved/"},
      {"a drive letter is absolute", "c:/data/", "/home/gis/p/moved/", "/home/gis/p/", "/home/gis/p/moved/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(portableNewDirectory(c.oldDirectory, c.found, c.home), c.expected);
  }
}

}  // namespace
}  // namespace tamrel
