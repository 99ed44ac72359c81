// SPDX-License-Identifier: GPL-3.0-or-later
// The remembered settings' rules over a store in memory: what an empty store gives, the
// recent projects' order and limit, ill-shaped entries left out, the per-project code pages
// and the language.
#include <gtest/gtest.h>

#include "Settings.h"

namespace tamrel::presentation {
namespace {

using Texts = std::vector<std::string>;

// Nothing is put in the store first, so each getter has to supply its own fallback: empty lists,
// extensions not replaced, Russian, and a null code page for a project nobody chose one for.
TEST(Settings, AnEmptyStoreGivesTheWindowWithoutSettings) {
  MemorySettingsStore store;
  const Settings settings(store);
  EXPECT_TRUE(settings.recentProjects().empty());
  EXPECT_TRUE(settings.drives().empty());
  EXPECT_TRUE(settings.variables().empty());
  EXPECT_TRUE(settings.shares().empty());
  EXPECT_TRUE(settings.findFolders().empty());
  EXPECT_FALSE(settings.replaceExtensions());
  EXPECT_EQ(settings.language(), Language::Russian);
  EXPECT_EQ(settings.projectCodePages().chosenFor("/p/a.apr"), nullptr);
  EXPECT_EQ(store.writes(), 0) << "reading writes nothing";
}

TEST(Settings, RecentProjectsNewestFirstEachOnceAtMostTen) {
  MemorySettingsStore store;
  Settings settings(store);
  settings.rememberRecentProject("/p/a.apr");
  settings.rememberRecentProject("/p/b.apr");
  // Remembering a.apr a second time must move it and not add it twice: three calls leave two
  // entries.
  settings.rememberRecentProject("/p/a.apr");
  EXPECT_EQ(settings.recentProjects(), (Texts{"/p/a.apr", "/p/b.apr"})) << "a project opened again moves up";
  // The count so far is the baseline; the two calls that follow must leave it unchanged.
  const int writes = store.writes();
  settings.rememberRecentProject("/p/a.apr");
  EXPECT_EQ(store.writes(), writes) << "the newest again changes nothing and is not written";
  settings.rememberRecentProject("");
  EXPECT_EQ(store.writes(), writes) << "no name, nothing remembered";

  // Twelve new names join the two already remembered. With a limit of ten, 11.apr down to 2.apr
  // remain, while 1.apr, 0.apr, a.apr and b.apr drop out. The loop must run at least as often as
  // the limit, or resize would pad the expected list with empty strings.
  Texts expected;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "/p/" + std::to_string(i) + ".apr";
    settings.rememberRecentProject(name);
    expected.insert(expected.begin(), name);
  }
  expected.resize(Settings::kRecentLimit);
  EXPECT_EQ(settings.recentProjects(), expected) << "the oldest fall off";
  // Looking into the store itself shows that the list is cut when written, not merely when read.
  EXPECT_EQ(*store.texts(settings_key::kRecentProjects), expected) << "stored under its old name";
}

TEST(Settings, IllShapedDrivesAndVariablesAreLeftOutWhenRead) {
  MemorySettingsStore store;
  Settings settings(store);
  // The second entry has no drive and the last has no directory, so two of the four survive; the
  // case of a drive letter is kept.
  settings.rememberDrives({"c:=/mnt/c", "not a mapping", "D:=/mnt/d", "e:="});
  EXPECT_EQ(settings.drives(), (Texts{"c:=/mnt/c", "D:=/mnt/d"}));
  // A name with a space and a mapping without a directory are left out. The dollar sign stays in
  // this list, although parseVariableMapping drops it from the parsed name.
  settings.rememberVariables({"AVEXT=/opt/av", "bad name=/x", "$HOME=/home/gis", "EMPTY="});
  EXPECT_EQ(settings.variables(), (Texts{"AVEXT=/opt/av", "$HOME=/home/gis"}));
  // What was given is what is stored: a later version may read more shapes.
  EXPECT_EQ(store.texts(settings_key::kDrives)->size(), 4u);
}

TEST(Settings, VariableMappings) {
  struct Case {
    const char* mapping;
    bool valid;
    const char* name;
    const char* dir;
  };
  // The first equals sign divides name from directory, so "A=B=C" gives A and "B=C". Spaces around
  // the name and one leading dollar sign are dropped; an empty name or directory, an inner space
  // or a letter such as ß makes the mapping invalid.
  const Case cases[] = {
      {"AVEXT=/opt/av/ext32", true, "AVEXT", "/opt/av/ext32"},
      {"$AVEXT=/opt/av", true, "AVEXT", "/opt/av"},
      {"  GIS_1 =c:\\data", true, "GIS_1", "c:\\data"},
      {"A=B=C", true, "A", "B=C"},
      {"NAME=", false, "", ""},
      {"=/x", false, "", ""},
      {"two words=/x", false, "", ""},
      {"Straße=/x", false, "", ""},
      {"no equals sign", false, "", ""},
  };
  for (const Case& c : cases) {
    const auto parsed = parseVariableMapping(c.mapping);
    // ASSERT ends the test on a mismatch, so the fields below are not read from an empty result.
    ASSERT_EQ(parsed.has_value(), c.valid) << c.mapping;
    if (!parsed) continue;
    EXPECT_EQ(parsed->name, c.name) << c.mapping;
    EXPECT_EQ(parsed->directory, c.dir) << c.mapping;
  }
}

TEST(Settings, ACodePageChosenForOneProjectIsKeptForItAlone) {
  MemorySettingsStore store;
  Settings settings(store);
  settings.rememberProjectCodePage("/p/german.apr", kWindows1252);
  settings.rememberProjectCodePage("/p/czech.apr", kWindows1250);
  // An empty project name must not be stored; the count of two at the end depends on it.
  settings.rememberProjectCodePage("", kWindows1250);
  // A second Settings over the same store proves that the choices are read from there and not from
  // the object that took them.
  const ProjectCodePages pages = Settings(store).projectCodePages();
  // Addresses are compared: chosenFor must give the shared code page object itself, not an equal
  // copy.
  EXPECT_EQ(pages.chosenFor("/p/german.apr"), &kWindows1252);
  EXPECT_EQ(pages.chosenFor("/p/czech.apr"), &kWindows1250);
  EXPECT_EQ(pages.chosenFor("/p/other.apr"), nullptr);
  EXPECT_EQ(store.texts(settings_key::kProjectCodePages)->size(), 2u);
}

TEST(Settings, TheLanguageAndTheExtensionsSwitch) {
  MemorySettingsStore store;
  Settings settings(store);
  const std::pair<const char*, Language> languages[] = {
      {"en", Language::English}, {"ru", Language::Russian}, {"de", Language::Russian}, {"", Language::Russian}};
  for (const auto& [code, language] : languages) {
    // The code goes straight into the store because rememberLanguage takes a Language and so
    // cannot be handed "de" or an empty text, which must both fall back to Russian.
    store.setText(settings_key::kLanguage, code);
    EXPECT_EQ(settings.language(), language) << code;
  }
  settings.rememberLanguage(Language::English);
  EXPECT_EQ(store.text(settings_key::kLanguage), "en");
  settings.rememberReplaceExtensions(true);
  EXPECT_TRUE(settings.replaceExtensions());
  // False is also what an empty store gives, so it is checked after true, where it has to replace
  // a stored value.
  settings.rememberReplaceExtensions(false);
  EXPECT_FALSE(settings.replaceExtensions());
}

}  // namespace
}  // namespace tamrel::presentation
