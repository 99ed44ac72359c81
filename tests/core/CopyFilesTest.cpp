// SPDX-License-Identifier: GPL-3.0-or-later
// CopyFiles on a temporary tree with scripted answers: the family and its target names, the
// overwrite rule, creating the directories, and the Abort/Retry/Ignore failure box.
#include <gtest/gtest.h>

#include <filesystem>

#include "Scripted.h"
#include "text/CodePage.h"

namespace tamrel {
namespace {

using test::Harness;
using test::TempDir;

// Runs CopyFiles against real files in a temporary directory and checks what it leaves in three
// places: the files on disk, the boxes the scripted prompter recorded in asked, and the counts in
// lastReport. The fixture supplies a fresh source tree for each scenario and makes the temporary
// directory the project's home, so relative paths such as src/roads.shp resolve inside it. Answers
// to boxes have to be queued in the prompter before CopyFiles is called. The failure box test
// builds a smaller tree of its own, because it needs targets that cannot be written.
struct CopyFixture {
  TempDir t;
  Harness h;
  CopyOptions copy{true, false};  // "Копировать файлы" ticked
  CopyFixture() {
    t.write("src/roads.shp", "shp");
    t.write("src/roads.shx", "shx");
    // Upper case on purpose: the family is matched without regard to case, and the copy's
    // extension is lowered, so ROADS.SBN arrives as streets.sbn.
    t.write("src/ROADS.SBN", "sbn");
    t.write("src/roads.shp.xml", "xml");
    // Two near misses that must stay behind: roads has the stem but no extension, and roadsx.shp
    // only begins with the stem. The family is therefore the four files above, which is where the
    // counts of 4 below come from.
    t.write("src/roads", "no dot");
    t.write("src/roadsx.shp", "other");
    // Made in advance so that copying into dst raises no question about a missing directory.
    std::filesystem::create_directories(t.path() / "dst");
    h.ws.project.ProjHomeDir = t.dir();
  }
  std::vector<std::string> listing(const std::string& dir) const {
    std::vector<std::string> names;
    // A missing directory lists as empty, like one without files; directory_iterator would throw
    // on it.
    if (!std::filesystem::exists(t.path() / dir)) return names;
    for (const auto& e : std::filesystem::directory_iterator(t.path() / dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to compare with lists
    // written in byte order, where capitals come before small letters.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Each title is followed by a semicolon, so one comparison checks how many boxes were shown and
  // in what order: two boxes give "A;B;".
  std::string titles() const {
    std::string s;
    for (const auto& a : h.prompter.asked) s += a.title + ";";
    return s;
  }
};

// Everything after the old stem follows the new one: roads.shp.xml is streets.shp.xml.
const std::vector<std::string> kStreets = {"streets.sbn", "streets.shp", "streets.shp.xml", "streets.shx"};

TEST(CopyFiles, CopiesTheFamilyUnderTheNewStemWithLowerCaseExtensions) {
  struct Case {
    const char* name;
    std::string oldPath, newPath;  // relative ones are taken in the project directory
  };
  for (const Case& c : std::vector<Case>{{"a data file", "src/roads.shp", "dst/streets.shp"},
                                          {"the pattern form", "src/roads.*", "dst/streets.*"},
                                          {"absolute paths with backslashes", "", ""}}) {
    SCOPED_TRACE(c.name);
    CopyFixture f;
    // Empty paths in the table stand for absolute ones, which can be built only after the fixture
    // has made its temporary directory.
    std::string oldPath = c.oldPath.empty() ? f.t.dir() + "src\\roads.shp" : c.oldPath;
    // The new path ends in .dbf, yet no streets.dbf is expected: only its directory and stem are
    // used, and each member keeps its own extension.
    std::string newPath = c.newPath.empty() ? f.t.dir() + "dst\\streets.dbf" : c.newPath;
    f.h.ws.CopyFiles(oldPath, newPath, true, f.copy);
    EXPECT_EQ(f.listing("dst"), kStreets);
    EXPECT_EQ(f.t.read("dst/streets.sbn"), "sbn");
    EXPECT_EQ(f.t.read("dst/streets.shp.xml"), "xml");
    // The streamed text is evaluated only when the check fails, and then asked has a first
    // element.
    EXPECT_TRUE(f.h.prompter.asked.empty()) << f.h.prompter.asked[0].text;
    EXPECT_EQ(f.h.ws.lastReport.copiedFiles, 4);
    EXPECT_EQ(f.h.ws.lastReport.notCopiedFiles, 0);
  }
}

TEST(CopyFiles, DoesNothingWhenCopyingIsOffOrTheOldFileIsMissing) {
  struct Case {
    const char* name;
    bool copy;
    std::string oldPath, newPath;
  };
  // Both rows would meet a missing directory if the copying went on. That no box appears shows
  // that the switch and the old file's existence are tested before the target directory is looked
  // at.
  for (const Case& c : std::vector<Case>{{"copying off, invalid paths", false, "src/roads.shp", "q:/nowhere/x.shp"},
                                          {"old file missing", true, "src/lakes.shp", "new/lakes.shp"}}) {
    SCOPED_TRACE(c.name);
    CopyFixture f;
    f.copy.copy = c.copy;
    f.h.ws.CopyFiles(c.oldPath, c.newPath, true, f.copy);
    EXPECT_TRUE(f.h.prompter.asked.empty());
    EXPECT_TRUE(f.listing("dst").empty());
    EXPECT_FALSE(f.t.exists("new"));
  }
}

TEST(CopyFiles, OverwriteOffTellsOfEachExistingTargetAndCopiesTheRest) {
  CopyFixture f;
  f.t.write("dst/streets.shx", "old shx");
  f.t.write("dst/streets.shp.xml", "old xml");
  f.t.write("dst/STREETS.SBN", "twin");  // another file: only the exact name is a target
  f.h.ws.CopyFiles("src/roads.shp", "dst/streets.shp", true, f.copy);
  EXPECT_EQ(f.t.read("dst/streets.shx"), "old shx");
  EXPECT_EQ(f.t.read("dst/streets.shp.xml"), "old xml");
  EXPECT_EQ(f.t.read("dst/streets.shp"), "shp");
  EXPECT_EQ(f.t.read("dst/STREETS.SBN"), "twin");
  std::vector<std::string> texts;
  for (const auto& asked : f.h.prompter.asked) texts.push_back(asked.text);
  // Boxes come in whatever order the members are found. Sorted, .sbn precedes .shp.xml, which
  // precedes .shx.
  std::sort(texts.begin(), texts.end());
  const std::string dir = cp1251::toUtf8(f.t.dir());
#ifdef _WIN32
  // Names that differ only in case are one file on Windows: the twin is the target .sbn
  // itself, kept and told of like the others.
  ASSERT_EQ(texts.size(), 3u) << ::testing::PrintToString(texts);
  EXPECT_EQ(texts[0], "файл " + dir + "dst/streets.sbn существует");
  // Dropping the .sbn text leaves the same two texts at indexes 0 and 1 that the checks shared by
  // both platforms expect.
  texts.erase(texts.begin());
  EXPECT_EQ(f.titles(), "Ошибка копирования;Ошибка копирования;Ошибка копирования;");
  constexpr int kKept = 3;
#else
  EXPECT_EQ(f.t.read("dst/streets.sbn"), "sbn");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(f.titles(), "Ошибка копирования;Ошибка копирования;");
  // Of the four members .shx and .shp.xml are kept, so 4 - 2 = 2 are copied: .shp and .sbn.
  constexpr int kKept = 2;
#endif
  EXPECT_EQ(texts[0], "файл " + dir + "dst/streets.shp.xml существует");
  EXPECT_EQ(texts[1], "файл " + dir + "dst/streets.shx существует");
  EXPECT_EQ(f.h.prompter.asked[0].icon, Icon::Exclamation);
  // The kept targets are what the copying left undone.
  EXPECT_EQ(f.h.ws.lastReport.copiedFiles, 4 - kKept);
  EXPECT_EQ(f.h.ws.lastReport.notCopiedFiles, kKept);
}

TEST(CopyFiles, OverwriteOnReplacesExistingTargets) {
  CopyFixture f;
  f.copy.overwrite = true;
  f.t.write("dst/streets.shx", "old shx");
  f.h.ws.CopyFiles("src/roads.shp", "dst/streets.shp", true, f.copy);
  EXPECT_EQ(f.t.read("dst/streets.shx"), "shx");
  EXPECT_EQ(f.listing("dst"), kStreets);
  EXPECT_TRUE(f.h.prompter.asked.empty());
}

TEST(CopyFiles, AsksToCreateAMissingDirectory) {
  {
    SCOPED_TRACE("Yes: the nested directories are made");
    CopyFixture f;
    f.h.prompter.answers = {Answer::Yes};
    // The path mixes both separators; each must part directories, so the files are looked for in
    // new/a/b, while the question shows the path as it was given.
    f.h.ws.CopyFiles("src/roads.shp", "new/a\\b/streets.shp", true, f.copy);
    ASSERT_EQ(f.h.prompter.asked.size(), 1u);
    EXPECT_EQ(f.h.prompter.asked[0].text,
              "Директории " + cp1251::toUtf8(f.t.dir()) + "new/a\\b/ не существует \nСоздать?");
    EXPECT_EQ(f.h.prompter.asked[0].title, "копирование файлов");
    EXPECT_EQ(f.h.prompter.asked[0].buttons, Buttons::YesNo);
    EXPECT_EQ(f.h.prompter.asked[0].icon, Icon::Exclamation);
    EXPECT_EQ(f.listing("new/a/b"), kStreets);
  }
  {
    SCOPED_TRACE("No: copying cancelled, nothing made");
    CopyFixture f;
    f.h.prompter.answers = {Answer::No};
    f.h.ws.CopyFiles("src/roads.shp", "new/a/b/streets.shp", true, f.copy);
    ASSERT_EQ(f.h.prompter.asked.size(), 2u);
    EXPECT_EQ(f.h.prompter.asked[1].text, "Отмена копирования!");
    EXPECT_EQ(f.titles(), "копирование файлов;копирование файлов;");
    EXPECT_FALSE(f.t.exists("new"));
  }
}

TEST(CopyFiles, NeverCopiesAFileOntoItself) {
  struct Case {
    const char* name;
    bool overwrite;
    std::string newPath;
    Buttons expected;  // every member: the failure box, or the "exists" box
  };
  // The last row reaches the same files through a leading ./, a backslash and another case, so
  // comparing the paths as plain text would not catch it.
  for (const Case& c : std::vector<Case>{{"overwrite on", true, "src/roads.shp", Buttons::AbortRetryIgnore},
                                          {"overwrite off", false, "src/roads.shp", Buttons::Ok},
                                          {"other spelling, overwrite on", true, "./SRC\\roads.dbf",
                                           Buttons::AbortRetryIgnore}}) {
    SCOPED_TRACE(c.name);
    CopyFixture f;
    f.copy.overwrite = c.overwrite;
    f.h.prompter.answers = {Answer::Ignore, Answer::Ignore, Answer::Ignore, Answer::Ignore};
    f.h.ws.CopyFiles("src/roads.shp", c.newPath, true, f.copy);
    // Every member would land on itself and is refused; none counts as left behind, since
    // each already is where the new path points.
    ASSERT_EQ(f.h.prompter.asked.size(), 4u);
    for (const auto& a : f.h.prompter.asked) EXPECT_EQ(a.buttons, c.expected) << a.text;
    EXPECT_EQ(f.t.read("src/roads.shp"), "shp");
    EXPECT_EQ(f.t.read("src/ROADS.SBN"), "sbn");
    EXPECT_EQ(f.t.read("src/roads.shx"), "shx");
    EXPECT_EQ(f.t.read("src/roads.shp.xml"), "xml");
    // The full listing also shows that no roads.sbn appeared beside ROADS.SBN, which copying with
    // a lowered extension would create where names are case-sensitive.
    EXPECT_EQ(f.listing("src"), (std::vector<std::string>{"ROADS.SBN", "roads", "roads.shp", "roads.shp.xml",
                                                          "roads.shx", "roadsx.shp"}));
    EXPECT_EQ(f.h.ws.lastReport.copiedFiles, 0);
    EXPECT_EQ(f.h.ws.lastReport.notCopiedFiles, 0);
  }
}

// Targets that cannot be written: each one is a directory, so every copy fails.
TEST(CopyFiles, FailureBoxAbortRetryAndIgnore) {
  struct Case {
    const char* name;
    std::deque<Answer> answers;
    std::size_t boxes;
  };
  for (const Case& c : std::vector<Case>{{"Abort ends at the first failure", {Answer::Abort}, 1},
                                          {"Retry runs the copy again", {Answer::Retry, Answer::Abort}, 2},
                                          {"Ignore goes on with the next member", {Answer::Ignore, Answer::Ignore}, 2}}) {
    SCOPED_TRACE(c.name);
    TempDir t;
    t.write("src/roads.shp", "shp");
    t.write("src/roads.dbf", "dbf");
    std::filesystem::create_directories(t.path() / "dst/streets.shp");
    std::filesystem::create_directories(t.path() / "dst/streets.dbf");
    Harness h;
    h.ws.project.ProjHomeDir = t.dir();
    h.prompter.answers = c.answers;
    // Overwrite is on, so the existing targets are not turned away by the "exists" box and the
    // copy itself is tried and fails.
    h.ws.CopyFiles("src/roads.shp", "dst/streets.shp", true, {true, true});
    ASSERT_EQ(h.prompter.asked.size(), c.boxes);
    const std::string dir = cp1251::toUtf8(t.dir());
    for (const auto& a : h.prompter.asked) {
      EXPECT_EQ(a.title, "Ошибка");
      EXPECT_EQ(a.icon, Icon::Stop);
      EXPECT_EQ(a.buttons, Buttons::AbortRetryIgnore);
      // The routine's own two paths, whichever member failed.
      EXPECT_EQ(a.text.rfind("Не удается скопировать файл " + dir + "src/roads.shp\n\rв файл " + dir +
                                 "dst/streets.shp\n\rОшибка ",
                             0),
                0u)
          << a.text;
    }
    // A retry repeats the same member and fails the same way, so both boxes must read alike.
    if (c.boxes == 2 && c.answers[0] == Answer::Retry) {
      EXPECT_EQ(h.prompter.asked[0].text, h.prompter.asked[1].text);
    }
  }
}

TEST(CopyFiles, DirectoriesThatCannotBeMadeShowTheFailureBox) {
  struct Case {
    const char* name;
    std::string newPath;  // relative to the temporary directory, or absolute
  };
  // Yes answers the question about creating the directory, making it then fails, and Abort answers
  // the failure box: two boxes in each row.
  for (const Case& c : std::vector<Case>{{"a drive letter names nothing here", "d:/gis/streets.shp"},
                                          {"the parent is a file", "blocker/sub/streets.shp"}}) {
    SCOPED_TRACE(c.name);
    CopyFixture f;
    f.t.write("blocker", "a file");
    f.h.prompter.answers = {Answer::Yes, Answer::Abort};
    f.h.ws.CopyFiles("src/roads.shp", c.newPath, true, f.copy);
    ASSERT_EQ(f.h.prompter.asked.size(), 2u);
    EXPECT_EQ(f.h.prompter.asked[1].buttons, Buttons::AbortRetryIgnore);
    EXPECT_EQ(f.h.prompter.asked[1].title, "Ошибка");
    // On POSIX d: is an ordinary name, so making the directories unchecked would leave one called
    // d: in the working directory.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path("d:")));
    EXPECT_EQ(f.t.read("blocker"), "a file");
  }
}

TEST(CopyFiles, OneFileWithoutTheFamily) {
  CopyFixture f;
  // With the third argument false only the named file is copied, and the new path is taken whole.
  f.h.ws.CopyFiles("src/roads.shp", "dst/one.shp", false, f.copy);
  EXPECT_EQ(f.listing("dst"), std::vector<std::string>{"one.shp"});
  // An existing target with overwrite off: the copy itself fails and says so.
  f.h.ws.CopyFiles("src/roads.shx", "dst/one.shp", false, f.copy);
  // The first call showed no box, so the single one belongs to the second, and one.shp still holds
  // "shp" rather than the "shx" of the refused copy.
  ASSERT_EQ(f.h.prompter.asked.size(), 1u);
  EXPECT_EQ(f.h.prompter.asked[0].buttons, Buttons::AbortRetryIgnore);
  EXPECT_EQ(f.t.read("dst/one.shp"), "shp");
}

}  // namespace
}  // namespace tamrel
