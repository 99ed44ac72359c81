// SPDX-License-Identifier: GPL-3.0-or-later
// The window's settings file as earlier versions wrote it: each remembered value, written
// with QSettings under its name and shape, is read by the window's settings, and what the
// window remembers is read back the same way.
#include <QSettings>

#include "QtSettingsStore.h"
#include "WindowFixture.h"

namespace tamrel::test {
namespace {

// Clears the whole store, not single keys, on both sides of a test. Declare it first in the test:
// it is then destroyed last, after everything that might still write a setting.
struct ClearSettings {
  ClearSettings() { QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).clear(); }
  ~ClearSettings() { QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).clear(); }
};

TEST(WindowSettingsFile, ValuesWrittenByEarlierVersionsAreRead) {
  ClearSettings clear;
  {
    // The block ends this object's life before the window's settings are read, so its values are
    // written out by then.
    QSettings file(QStringLiteral("Tamrel"), QStringLiteral("tamrel"));
    file.setValue(QStringLiteral("recentProjects"), QStringList{q("/data/Straßen.apr"), q("/data/b.apr")});
    // The shape is the code page's number, a tab, then the project's path.
    file.setValue(QStringLiteral("projectCodePages"), QStringList{q("1252\t/data/Straßen.apr")});
    file.setValue(QStringLiteral("drives"), QStringList{q("c:=/mnt/c")});  // one entry: stored as a plain text
    file.setValue(QStringLiteral("shares"), QStringList{q("Z:=\\\\srv\\gis")});
    file.setValue(QStringLiteral("variables"), QStringList{q("AVEXT=/opt/av"), q("bad name=/x")});
    file.setValue(QStringLiteral("extensions"), true);
    file.setValue(QStringLiteral("language"), q("en"));
    file.setValue(QStringLiteral("findFolders"), QStringList{q("/srv/gis")});
  }
  const presentation::Settings& s = gui::windowSettings();
  EXPECT_EQ(s.recentProjects(), (std::vector<std::string>{"/data/Straßen.apr", "/data/b.apr"}));
  // Compared by address: the lookup has to return the shared kWindows1252 object itself, not an
  // equal copy.
  EXPECT_EQ(s.projectCodePages().chosenFor("/data/Straßen.apr"), &kWindows1252);
  EXPECT_EQ(s.drives(), std::vector<std::string>{"c:=/mnt/c"});
  EXPECT_EQ(s.shares(), std::vector<std::string>{"Z:=\\\\srv\\gis"});
  // Two entries were written and one comes back: "bad name=/x", whose name contains a space, is
  // dropped on reading.
  EXPECT_EQ(s.variables(), std::vector<std::string>{"AVEXT=/opt/av"});
  EXPECT_TRUE(s.replaceExtensions());
  EXPECT_EQ(s.language(), Language::English);
  EXPECT_EQ(s.findFolders(), std::vector<std::string>{"/srv/gis"});
}

// The reverse direction: values go in through the window's settings and are read with a bare
// QSettings, so a change of key or shape shows even if the settings class could still read its own
// output.
TEST(WindowSettingsFile, WhatTheWindowRemembersIsStoredInTheEarlierShapes) {
  ClearSettings clear;
  presentation::Settings& s = gui::windowSettings();
  s.rememberRecentProject("/data/Straßen.apr");
  s.rememberProjectCodePage("/data/Straßen.apr", kWindows1250);
  s.rememberDrives({"c:=/mnt/c", "d:=/mnt/d"});
  s.rememberReplaceExtensions(true);
  s.rememberFindFolders({});
  const QSettings file(QStringLiteral("Tamrel"), QStringLiteral("tamrel"));
  EXPECT_EQ(file.value(QStringLiteral("recentProjects")).toStringList(), QStringList{q("/data/Straßen.apr")});
  EXPECT_EQ(file.value(QStringLiteral("projectCodePages")).toStringList(), QStringList{q("1250\t/data/Straßen.apr")});
  EXPECT_EQ(file.value(QStringLiteral("drives")).toStringList(), (QStringList{q("c:=/mnt/c"), q("d:=/mnt/d")}));
  EXPECT_EQ(file.value(QStringLiteral("extensions")).toBool(), true);
  // An empty list must be stored, not skipped. toStringList() is empty for a missing key as well,
  // so only contains() tells "no folders chosen" from "never remembered".
  EXPECT_TRUE(file.contains(QStringLiteral("findFolders")));
  EXPECT_TRUE(file.value(QStringLiteral("findFolders")).toStringList().isEmpty());
}

}  // namespace
}  // namespace tamrel::test
