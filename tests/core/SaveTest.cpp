// SPDX-License-Identifier: GPL-3.0-or-later
// Save and Save As on real files: the question, the backups, the target that changes only
// when the whole new text is ready, and the project state after Save As.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "FileIdentity.h"
#include "Scripted.h"
#include "project/ProjectWriter.h"
#include "text/CodePage.h"
#include "text/Failure.h"

namespace tamrel {
namespace {

using test::cp;
using test::Harness;
using test::TempDir;

const std::string kProject = "(FN.1\r\n\tPath:\t\"c:\\data\\roads.shp\"\r\n)\r\n";
const std::string kRewritten = "(FN.1\r\n\tPath:\t\"c:/data/roads.shp\"\r\n)\r\n";

std::vector<std::string> fileNames(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir.path()))
    if (f.is_regular_file()) names.push_back(std::filesystem::relative(f.path(), dir.path()).generic_string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string boxes(const Harness& h) {
  std::string s;
  for (const auto& a : h.prompter.asked) s += "[" + a.title + "] " + a.text + "\n";
  return s;
}

TEST(Save, WritesTheNewTextAndKeepsTheOldInItsBackup) {
  TempDir dir;
  Harness h;
  const std::string path = dir.write("gis/Roads.APR", kProject);
  ASSERT_TRUE(h.ws.openSequence(path, true));
  h.prompter.asked.clear();
  h.prompter.answers.push_back(Answer::Yes);
  h.ws.save();
  ASSERT_EQ(h.prompter.asked.size(), 1u) << boxes(h);
  EXPECT_EQ(h.prompter.asked[0].text, "Сохранить изменения?");
  EXPECT_EQ(h.prompter.asked[0].title, "");
  EXPECT_EQ(h.prompter.asked[0].buttons, Buttons::YesNo);
  EXPECT_EQ(h.prompter.asked[0].icon, Icon::None);
  EXPECT_EQ(dir.read("gis/Roads.APR"), kRewritten);
  EXPECT_EQ(dir.read("gis/Roads.old"), kProject);
  EXPECT_EQ(fileNames(dir), (std::vector<std::string>{"gis/Roads.APR", "gis/Roads.old"}));
}

TEST(Save, AnsweredNoTouchesNothing) {
  TempDir dir;
  Harness h;
  ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", kProject), true));
  h.ws.paths[0].path = "d:/x.shp";
  h.ws.paths[0].changed = true;
  h.prompter.answers.push_back(Answer::No);
  h.ws.save();
  EXPECT_EQ(dir.read("p.apr"), kProject);
  EXPECT_EQ(fileNames(dir), std::vector<std::string>{"p.apr"});
}

TEST(Save, KeepsThePermissionsOfTheProjectFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no POSIX permission bits; WindowsFileSystem tests the read-only attribute";
#endif
  TempDir dir;
  Harness h;
  const std::string path = dir.write("p.apr", kProject);
  std::filesystem::permissions(dir.path() / "p.apr", std::filesystem::perms(0640));
  ASSERT_TRUE(h.ws.openSequence(path, true));
  h.prompter.answers.push_back(Answer::Yes);
  h.ws.save();
  EXPECT_EQ(dir.read("p.apr"), kRewritten);
  EXPECT_EQ(std::filesystem::status(dir.path() / "p.apr").permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0640));
}

// Failures before the writing: the box says what failed and that the project was not written,
// and the project file keeps what it holds.
TEST(Save, RefusesAndLeavesTheProjectAsItIs) {
  struct Case {
    const char* name;
    std::string file;                                 // the project, relative to the temp dir
    std::function<void(const TempDir&)> afterOpen;    // what happens on disk before the save
    std::optional<std::string> expectedContent;       // the project afterwards; nothing: missing
    std::vector<std::string> expectedFiles;
    const char* mentions;
    bool writerRan = false;  // refused only after the new text was made
  };
  const std::vector<Case> cases = {
      {"no .apr in the name: the backup would be the file itself", "p.txt", [](const TempDir&) {}, kProject,
       {"p.txt"}, "сам в себя", true},
      {"project hard-linked under another name", "p.apr",
       [](const TempDir& d) { std::filesystem::create_hard_link(d.path() / "p.apr", d.path() / "link.apr"); },
       kProject, {"link.apr", "p.apr"}, "жёстких ссылки"},
      {"project changed on disk keeping its length and time", "p.apr",
       [](const TempDir& d) {
         const auto time = std::filesystem::last_write_time(d.path() / "p.apr");
         std::string edited = kProject;
         edited[edited.find("roads")] = 'R';
         d.write("p.apr", edited);
         std::filesystem::last_write_time(d.path() / "p.apr", time);
       },
       "(FN.1\r\n\tPath:\t\"c:\\data\\Roads.shp\"\r\n)\r\n", {"p.apr"}, "изменён"},
      {"project deleted after opening", "p.apr",
       [](const TempDir& d) { std::filesystem::remove(d.path() / "p.apr"); }, std::nullopt, {}, "p.apr"},
      {"project changed on disk after opening", "p.apr",
       [](const TempDir& d) { d.write("p.apr", "\tPath:\t\"other.shp\"\r\n\tPath:\t\"more.shp\"\r\n"); },
       "\tPath:\t\"other.shp\"\r\n\tPath:\t\"more.shp\"\r\n", {"p.apr"}, "изменён"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Harness h;
    const std::string path = dir.write(c.file, kProject);
    ASSERT_TRUE(h.ws.openSequence(path, true)) << c.name;
    h.ws.paths[0].path = "d:/new.shp";
    h.ws.paths[0].changed = true;
    c.afterOpen(dir);
    h.prompter.asked.clear();
    h.prompter.answers.push_back(Answer::Yes);
    const int writerRuns = h.progress.starts;
    h.ws.save();
    ASSERT_EQ(h.prompter.asked.size(), 2u) << c.name << "\n" << boxes(h);
    EXPECT_EQ(h.progress.starts - writerRuns, c.writerRan ? 1 : 0) << c.name << ": the writer runs only for a file it may replace";
    const auto& box = h.prompter.asked[1];
    EXPECT_EQ(box.title, "") << c.name;
    EXPECT_EQ(box.icon, Icon::Exclamation) << c.name;
    EXPECT_NE(box.text.find("Проект не записан."), std::string::npos) << c.name << ": " << box.text;
    EXPECT_NE(box.text.find(c.mentions), std::string::npos) << c.name << ": " << box.text;
    if (c.expectedContent) {
      EXPECT_EQ(dir.read(c.file), *c.expectedContent) << c.name;
    } else {
      EXPECT_FALSE(dir.exists(c.file)) << c.name;
    }
    EXPECT_EQ(fileNames(dir), c.expectedFiles) << c.name;
  }
}

// Where the backup goes: beside the project, with ".apr" replaced in the file name only, and
// the temporary name short enough for a project name of 250 bytes.
TEST(Save, TheBackupLiesBesideTheProject) {
  struct Case {
    const char* name;
    std::string file;
    std::string backup;
  };
  const std::string longStem(246, 'p');
  const std::vector<Case> cases = {
      {"a directory named .apr", "x.apr/p.apr", "x.apr/p.old"},
      {".apr twice in the name", "a.apr.apr", "a.old.old"},
      {"a 250-byte file name", longStem + ".apr", longStem + ".old"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Harness h;
    // An unrelated file where the old rule put the backup: it must stay as it is.
    dir.write("x.old/p.old", "unrelated\r\n");
    const std::string path = dir.write(c.file, kProject);
    ASSERT_TRUE(h.ws.openSequence(path, true)) << c.name;
    h.prompter.asked.clear();
    h.prompter.answers.push_back(Answer::Yes);
    h.ws.save();
    EXPECT_EQ(h.prompter.asked.size(), 1u) << c.name << "\n" << boxes(h);
    EXPECT_EQ(dir.read(c.file), kRewritten) << c.name;
    EXPECT_EQ(dir.read(c.backup), kProject) << c.name;
    EXPECT_EQ(dir.read("x.old/p.old"), "unrelated\r\n") << c.name;
    std::vector<std::string> expected = {c.file, c.backup, "x.old/p.old"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(fileNames(dir), expected) << c.name;
  }
}

// A save that fails, or that would write what the file already holds, writes nothing: the
// project and the backup from before stay exactly as they are.
TEST(Save, NothingIsWrittenWhenTheWriterFailsOrNothingChanged) {
  std::string tooMany;
  for (int i = 0; i <= kMax16; ++i) tooMany += "\tPath:\t\"c:/p" + std::to_string(i) + ".shp\"\r\n";
  struct Case {
    const char* name;
    std::string project;
    const char* box;  // the box after the question
  };
  const std::vector<Case> cases = {
      {"32,768 Path: lines overflow the writer's numbering", tooMany, "Переполнение"},
      {"the new text is the file's own", kRewritten, "Проект не изменён: файл не переписан."},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Harness h;
    const std::string path = dir.write("p.apr", c.project);
    dir.write("p.old", "the backup before\r\n");
    const auto before = std::filesystem::last_write_time(dir.path() / "p.apr");
    const std::string identity = test::fileIdentity(dir.path() / "p.apr");
    ASSERT_FALSE(identity.empty());
    ASSERT_TRUE(h.ws.openSequence(path, true)) << c.name;
    // The opening already refuses to save 32,768 Path: lines; the writer's own failure is
    // what this case shows, so that refusal is set aside.
    h.ws.project.saveRefusal.reset();
    h.prompter.asked.clear();
    h.prompter.answers.push_back(Answer::Yes);
    h.ws.save();
    ASSERT_EQ(h.prompter.asked.size(), 2u) << c.name << "\n" << boxes(h);
    EXPECT_NE(h.prompter.asked[1].text.find(c.box), std::string::npos) << c.name << "\n" << boxes(h);
    EXPECT_TRUE(dir.read("p.apr") == c.project) << c.name;
    EXPECT_EQ(dir.read("p.old"), "the backup before\r\n") << c.name;
    EXPECT_EQ(std::filesystem::last_write_time(dir.path() / "p.apr"), before) << c.name;
    EXPECT_EQ(test::fileIdentity(dir.path() / "p.apr"), identity) << c.name << ": the file was replaced";
    EXPECT_EQ(fileNames(dir), (std::vector<std::string>{"p.apr", "p.old"})) << c.name;
  }
}

// The new text goes into the new file a block at a time as the writer makes it; the looks
// that precede the writing wait for the first block. What the writer says, and whether its
// text is the file's own, still come before a refusal found by those looks, and the text
// written in many blocks is the writer's whole text.
TEST(Save, ATextWrittenInBlocksIsWholeAndTheWriterSpeaksFirst) {
  auto project = [](int paths, const std::string& sep) {
    std::string text;
    for (int i = 0; i < paths; ++i) text += "(FN." + std::to_string(i) + ")\r\n\tPath:\t\"c:" + sep + "d" + sep + "f" + std::to_string(i) + ".shp\"\r\n)\r\n";
    return text + "(SQLtbl.1\r\n\tPath:\t\"c:/in.dbf\"\r\n\tQuery:\t\"SELECT a FROM t\"\r\n\tConnect:\t\"d\"\r\n)\r\n";
  };
  for (const int paths : {1, 12000}) {  // one block, and some 500 KB of them
    SCOPED_TRACE(std::to_string(paths) + " paths");
    // A backup that may not be replaced (a directory under its name).
    for (const bool changed : {false, true}) {
      TempDir dir;
      Harness h;
      const std::string text = project(paths, "/");
      const std::string path = dir.write("p.apr", text);
      std::filesystem::create_directory(dir.path() / "p.old");
      ASSERT_TRUE(h.ws.openSequence(path, true));
      if (changed)
        for (PathEntry& e : h.ws.paths.entries)
          if (e.path == "c:/in.dbf" || e.path == "c:/d/f0.shp") e.path[0] = 'e', e.changed = true;
      h.prompter.asked.clear();
      h.prompter.answers = {Answer::Yes};
      h.ws.save();
      ASSERT_EQ(h.prompter.asked.size(), changed ? 3u : 2u) << boxes(h);
      if (changed) {
        EXPECT_EQ(h.prompter.asked[1].id, MessageId::UnwrittenSqlPaths) << boxes(h);
        EXPECT_EQ(h.prompter.asked[2].id, MessageId::SaveFailed) << boxes(h);
      } else {
        EXPECT_EQ(h.prompter.asked[1].id, MessageId::ProjectUnchanged) << boxes(h);
      }
      EXPECT_TRUE(dir.read("p.apr") == text);
      EXPECT_EQ(test::allNames(dir.path()), (std::vector<std::string>{"p.apr", "p.old"}));
    }
    // A save that goes through: the file holds the writer's text, the backup the original;
    // the next save starts from what it wrote, held, or read again and checked by its length
    // and hash where the text was not kept (a batch run).
    for (const bool kept : {true, false}) {
      SCOPED_TRACE(kept ? "the text kept" : "the text not kept");
      TempDir dir;
      Harness h;
      h.ws.savedTextKept = kept;
      const std::string text = project(paths, "\\");
      const std::string path = dir.write("p.apr", text);
      ASSERT_TRUE(h.ws.openSequence(path, true));
      const std::string expected = writeProject(text, h.ws.paths, h.ws.grid, h.ws.codePage()).text;
      h.prompter.answers = {Answer::Yes};
      h.ws.save();
      EXPECT_EQ(h.ws.lastSave, SaveOutcome::Written) << boxes(h);
      EXPECT_TRUE(dir.read("p.apr") == expected);
      EXPECT_TRUE(dir.read("p.old") == text);
      EXPECT_EQ(test::allNames(dir.path()), (std::vector<std::string>{"p.apr", "p.old"}));
      EXPECT_EQ(h.ws.project.readBytes != nullptr, kept);
      EXPECT_EQ(h.ws.project.readSize, expected.size());
      h.prompter.answers = {Answer::Yes};
      h.ws.save();
      EXPECT_EQ(h.ws.lastSave, SaveOutcome::Unchanged) << boxes(h);
      // Another program's edit of the same length: refused, and the file keeps it.
      std::string edited = expected;
      edited[edited.size() / 2] = edited[edited.size() / 2] == 'x' ? 'y' : 'x';
      dir.write("p.apr", edited);
      h.prompter.answers = {Answer::Yes};
      h.ws.save();
      EXPECT_EQ(h.ws.lastSave, SaveOutcome::NotSaved) << "changed on disk since: " << boxes(h);
      EXPECT_TRUE(dir.read("p.apr") == edited);
    }
  }
}

TEST(Save, AFileTheReadingRefusedIsNeverWritten) {
  const std::string binary = std::string("\tPath:\t\"c:\\a.shp\"\r\n\0\x01\x02\r\n", 24);
  for (bool as : {false, true}) {
    TempDir dir;
    Harness h;
    ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", binary), true));
    ASSERT_TRUE(h.ws.project.saveRefusal.has_value());
    h.prompter.asked.clear();
    h.prompter.answers.push_back(Answer::Yes);
    h.dialog.choices.push_back(dir.dir() + "q.apr");
    if (as) {
      h.ws.saveAs();
    } else {
      h.ws.save();
    }
    ASSERT_EQ(h.prompter.asked.size(), 1u) << boxes(h);
    EXPECT_EQ(h.prompter.asked[0].title, as ? "SaveAs" : "");
    EXPECT_NE(h.prompter.asked[0].text.find("Проект не записан."), std::string::npos);
    EXPECT_EQ(fileNames(dir), std::vector<std::string>{"p.apr"});
    EXPECT_TRUE(dir.read("p.apr") == binary);
  }
}

TEST(Save, AProjectUnchangedOnDiskButTouchedIsStillSaved) {
  TempDir dir;
  Harness h;
  ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", kProject), true));
  // Same bytes, new time stamp: as after a copy back from a backup.
  std::filesystem::last_write_time(dir.path() / "p.apr",
                                   std::filesystem::last_write_time(dir.path() / "p.apr") - std::chrono::hours(5));
  h.prompter.answers.push_back(Answer::Yes);
  h.ws.save();
  EXPECT_EQ(dir.read("p.apr"), kRewritten) << boxes(h);
}

// ---- Save As ----

struct SaveAsCase {
  const char* name;
  std::string target;                 // relative to the temp dir; "p.apr" is the project
  std::optional<std::string> existing;  // what the target holds before, if it exists
  std::optional<Answer> answer;       // to the overwrite question, when it is asked
  bool switches;                      // the project becomes the target
};

TEST(SaveAs, Variants) {
  const std::vector<SaveAsCase> cases = {
      {"a new file", cp("новый.apr"), std::nullopt, std::nullopt, true},
      {"an existing other file, Yes", "other.apr", "old other\r\n", Answer::Yes, true},
      {"an existing other file, No", "other.apr", "old other\r\n", Answer::No, false},
      {"the project's own file, Yes", "p.apr", kProject, Answer::Yes, true},
#ifdef _WIN32
      // Names that differ only in case are one file on Windows: the project's own.
      {"another spelling of the project's name: the project's own file", "P.APR", kProject, Answer::Yes, true},
#else
      // A name that differs from the project's only in case is another file on this system.
      {"another spelling of the project's name: a new file beside it", "P.APR", std::nullopt, std::nullopt, true},
#endif
  };
  for (const auto& c : cases) {
    TempDir dir;
    Harness h;
    const std::string project = dir.write("p.apr", kProject);
    if (c.existing && c.target != "p.apr" && c.target != "P.APR") dir.write(c.target, *c.existing);
    ASSERT_TRUE(h.ws.openSequence(project, true)) << c.name;
    h.prompter.asked.clear();
    if (c.answer) h.prompter.answers.push_back(*c.answer);
    const std::string target = dir.dir() + c.target;
    h.dialog.choices.push_back(target);
    h.ws.saveAs();

    if (c.existing) {
      ASSERT_EQ(h.prompter.asked.size(), 1u) << c.name << "\n" << boxes(h);
      EXPECT_EQ(h.prompter.asked[0].text, "Файл существует\n\r" + cp1251::toUtf8(target) + "\n\rПереписать?")
          << c.name;
      EXPECT_EQ(h.prompter.asked[0].title, "SaveAs") << c.name;
      EXPECT_EQ(h.prompter.asked[0].icon, Icon::Exclamation) << c.name;
    } else {
      EXPECT_TRUE(h.prompter.asked.empty()) << c.name << "\n" << boxes(h);
    }
#ifdef _WIN32
    const bool own = c.target == "p.apr" || c.target == "P.APR";
#else
    const bool own = c.target == "p.apr";
#endif
    const std::string written = own ? "p.apr" : c.target;
    if (c.switches) {
      EXPECT_EQ(dir.read(written), kRewritten) << c.name;
      if (!own) {
        EXPECT_EQ(dir.read("p.apr"), kProject) << c.name << ": the old project stays as it was";
      }
      const std::string backup = own ? "p.old" : "other.old";
      if (c.existing) {
        EXPECT_EQ(dir.read(backup), *c.existing) << c.name;
      }
      EXPECT_EQ(h.ws.project.ProjFileFullName, target) << c.name;
      EXPECT_EQ(h.ws.project.ProjFileTitle, c.target) << c.name;
      EXPECT_EQ(h.ws.project.ProjHomeDir, dir.dir()) << c.name;
      EXPECT_EQ(h.ws.tree.node(h.ws.tree.find("r")).text, target) << c.name;
    } else {
      EXPECT_EQ(dir.read(c.target), *c.existing) << c.name;
      EXPECT_FALSE(dir.exists("other.old")) << c.name;
      EXPECT_EQ(h.ws.project.ProjFileFullName, project) << c.name;
      EXPECT_EQ(h.ws.tree.node(h.ws.tree.find("r")).text, project) << c.name;
    }
  }
}

TEST(SaveAs, ThenSaveWritesTheNewFileWithItsOwnBackup) {
  TempDir dir;
  Harness h;
  ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", kProject), true));
  h.dialog.choices.push_back(dir.dir() + "q.apr");
  h.ws.saveAs();
  h.ws.paths[0].path = "e:/r.shp";
  h.ws.paths[0].changed = true;
  h.prompter.answers.push_back(Answer::Yes);
  h.ws.save();
  EXPECT_EQ(dir.read("q.apr"), "(FN.1\r\n\tPath:\t\"e:/r.shp\"\r\n)\r\n") << boxes(h);
  EXPECT_EQ(dir.read("q.old"), kRewritten);
  EXPECT_EQ(dir.read("p.apr"), kProject);
  EXPECT_FALSE(dir.exists("p.old"));
}

// The program holds the text it read: Save As to another file still works when the project
// has changed or gone on disk since, and writes the edits into that text.
TEST(SaveAs, WritesTheHeldTextWhenTheProjectChangedOrWentOnDisk) {
  const std::vector<std::pair<const char*, std::function<void(const TempDir&)>>> cases = {
      {"deleted", [](const TempDir& d) { std::filesystem::remove(d.path() / "p.apr"); }},
      {"rewritten by someone else", [](const TempDir& d) { d.write("p.apr", "other\r\n"); }},
  };
  for (const auto& [name, afterOpen] : cases) {
    TempDir dir;
    Harness h;
    ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", kProject), true)) << name;
    afterOpen(dir);
    h.prompter.asked.clear();
    h.dialog.choices.push_back(dir.dir() + "q.apr");
    h.ws.saveAs();
    EXPECT_TRUE(h.prompter.asked.empty()) << name << "\n" << boxes(h);
    EXPECT_EQ(dir.read("q.apr"), kRewritten) << name;
    EXPECT_EQ(h.ws.project.ProjFileFullName, dir.dir() + "q.apr") << name;
  }
}

// A project named on the command line leaves the dialog no directory: Save As opens beside
// the project, not where the program was started; a directory the last use left stays.
TEST(SaveAs, TheDialogOpensBesideTheProjectUnlessItsLastUseLeftADirectory) {
  TempDir dir;
  Harness h;
  ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", kProject), true));
  struct Case {
    const char* what;
    std::string fileName, initDir, shownDir;
  };
  const std::vector<Case> cases = {
      {"nothing left", "", "", dir.dir()},
      {"a bare name left by an export", "TamrelExport.txt", "", dir.dir()},
      {"a full name left", "/else/where/x.apr", "", ""},
      {"a directory left", "", "/left/by/last/use", "/left/by/last/use"},
  };
  for (const Case& c : cases) {
    h.dialog.settings.fileName = c.fileName;
    h.dialog.settings.initDir = c.initDir;
    h.dialog.choices.push_back(std::nullopt);
    h.ws.saveAs();
    ASSERT_FALSE(h.dialog.shown.empty()) << c.what;
    EXPECT_EQ(h.dialog.shown.back().initDir, c.shownDir) << c.what;
    EXPECT_EQ(h.dialog.settings.initDir, c.initDir) << c.what << ": the next use sees what it saw before";
  }
}

TEST(SaveAs, CancelledIsSilentAndChangesNothing) {
  TempDir dir;
  Harness h;
  const std::string project = dir.write("p.apr", kProject);
  ASSERT_TRUE(h.ws.openSequence(project, true));
  h.prompter.asked.clear();
  h.dialog.choices.push_back(std::nullopt);
  h.ws.saveAs();
  EXPECT_TRUE(h.prompter.asked.empty()) << boxes(h);
  EXPECT_EQ(fileNames(dir), std::vector<std::string>{"p.apr"});
  EXPECT_EQ(h.ws.project.ProjFileFullName, project);
}

TEST(SaveAs, FailuresLeaveTargetAndProjectStateAsTheyWere) {
  struct Case {
    const char* name;
    std::string target;
    std::optional<std::string> existing;
    std::string project;
    const char* title;
  };
  const std::vector<Case> cases = {
      {"existing target without .apr: its backup would be itself", "other.txt", "keep me\r\n", kProject, "SaveAs"},
      {"writer failure: a changed line without quotes", "new.apr", std::nullopt, "\tPath:\tc:/a.shp\r\n",
       "ArrayToFile"},
      {"target directory missing", "nowhere/new.apr", std::nullopt, kProject, "SaveAs"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Harness h;
    const std::string project = dir.write("p.apr", c.project);
    if (c.existing) dir.write(c.target, *c.existing);
    ASSERT_TRUE(h.ws.openSequence(project, true)) << c.name;
    h.ws.paths[0].path = "d:/n.shp";
    h.ws.paths[0].changed = true;
    h.prompter.asked.clear();
    h.prompter.answers.push_back(Answer::Yes);
    h.dialog.choices.push_back(dir.dir() + c.target);
    h.ws.saveAs();
    ASSERT_FALSE(h.prompter.asked.empty()) << c.name;
    const auto& box = h.prompter.asked.back();
    EXPECT_EQ(box.title, c.title) << c.name << "\n" << boxes(h);
    EXPECT_NE(box.text.find("Проект не записан."), std::string::npos) << c.name << ": " << box.text;
    if (c.existing) {
      EXPECT_EQ(dir.read(c.target), *c.existing) << c.name;
    } else {
      EXPECT_FALSE(dir.exists(c.target)) << c.name;
    }
    EXPECT_EQ(dir.read("p.apr"), c.project) << c.name;
    EXPECT_EQ(h.ws.project.ProjFileFullName, project) << c.name;
    EXPECT_EQ(h.ws.tree.node(h.ws.tree.find("r")).text, project) << c.name;
  }
}

}  // namespace
}  // namespace tamrel
