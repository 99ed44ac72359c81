// SPDX-License-Identifier: GPL-3.0-or-later
// Boxes that say what happened in words a user can act on: a long path broken into lines, a
// pipe named like a project, a Save As onto the project's own backup, the system's failures
// in the program's language, and the drive list's names.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>

#include "Scripted.h"
#include "replace/DriveList.h"
#include "text/Wrapping.h"

namespace tamrel {
namespace {

using test::Harness;
using test::TempDir;

TEST(ClearMessages, LongRunsAreBrokenAtTheirSeparators) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t width;
    std::string expected;
  };
  const Case cases[] = {
      {"short text stays", "Ошибка 76 в /data/x", 10, "Ошибка 76 в /data/x"},
      {"at the last separator within the width", "/aaa/bbb/ccc/ddd", 9, "/aaa/bbb/\nccc/ddd"},
      {"backslashes too", "c:\\aaa\\bbb\\ccc", 8, "c:\\aaa\\\nbbb\\ccc"},
      {"no separator: after width characters", "abcdefghij", 4, "abcd\nefgh\nij"},
      {"characters, not bytes", "/ааа/ббб/ввв", 9, "/ааа/ббб/\nввв"},
      {"only the long run of a line", "Файл /aaaa/bbbb/cccc не найден", 10, "Файл /aaaa/\nbbbb/cccc не найден"},
      {"line breaks end a run", "/aaa/\n/bbb/ccc", 9, "/aaa/\n/bbb/ccc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(breakLongRuns(c.text, c.width), c.expected);
  }
  // A 300-character directory: no line of it is longer than the width.
  std::string dir = "/";
  while (dir.size() < 300) dir += "verylongdirectoryname/";
  const std::string broken = breakLongRuns("Не удается скопировать файл " + dir + "roads.shp", 80);
  // The box wraps at spaces: every run between them is what must fit.
  std::size_t longest = 0, current = 0;
  for (char c : broken) {
    current = c == '\n' || c == ' ' ? 0 : current + ((static_cast<unsigned char>(c) & 0xC0) != 0x80);
    longest = std::max(longest, current);
  }
  EXPECT_LE(longest, 80u);
  std::string joined = broken;
  std::erase(joined, '\n');
  EXPECT_EQ(joined, "Не удается скопировать файл " + dir + "roads.shp") << "nothing but line breaks is added";
}

// Pipes and the errors of over-long names are the POSIX layer's.
#ifndef _WIN32
TEST(ClearMessages, APipeNamedLikeAProjectIsSaidToBeNoFile) {
  TempDir dir;
  const std::string fifo = (dir.path() / "pipe.apr").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Harness h;
  EXPECT_FALSE(h.ws.openSequence(dir.dir() + "pipe.apr", true));
  ASSERT_EQ(h.prompter.asked.size(), 1u);
  EXPECT_EQ(h.prompter.asked[0].id, MessageId::OpenNotOrdinary);
  EXPECT_NE(h.prompter.asked[0].text.find("канал"), std::string::npos) << h.prompter.asked[0].text;
  // A name with nothing under it is still not found.
  EXPECT_FALSE(h.ws.openSequence(dir.dir() + "none.apr", true));
  EXPECT_EQ(h.prompter.asked.back().id, MessageId::OpenFileNotFound);
}

#endif

TEST(ClearMessages, SaveAsOntoTheProjectsBackupSaysItIsTheBackup) {
  TempDir dir;
  const std::string project = dir.write("p.apr", test::projectWithPaths({"data/a.shp"}));
  dir.write("p.old", "the version before");
  Harness h;
  ASSERT_TRUE(h.ws.openSequence(project, true));
  h.dialog.choices.push_back(dir.dir() + "p.old");
  h.ws.saveAs();
  ASSERT_EQ(h.prompter.asked.size(), 1u);
  EXPECT_EQ(h.prompter.asked[0].id, MessageId::SaveAsOntoBackup);
  EXPECT_NE(h.prompter.asked[0].text.find("резервная копия проекта"), std::string::npos);
  EXPECT_EQ(dir.read("p.old"), "the version before");
  EXPECT_EQ(h.ws.lastSave, SaveOutcome::NotSaved);
  EXPECT_EQ(h.ws.project.ProjFileFullName, project) << "the project stays p.apr";
}

#ifndef _WIN32
TEST(ClearMessages, AFileNameTooLongIsSaidInTheProgramsLanguage) {
  TempDir dir;
  Harness h;
  const std::string name = dir.dir() + std::string(300, 'n') + ".shp";
  try {
    h.fileSystem.createDirectory(name);
    FAIL() << "a name of 300 bytes cannot be made";
  } catch (const Failure& f) {
    ASSERT_TRUE(f.message);
    EXPECT_EQ(f.message->id(), MessageId::FailNameTooLong) << f.message->render(Language::English);
    EXPECT_EQ(f.message->render(Language::Russian).rfind("Слишком длинное имя файла (", 0), 0u);
  }
}

#endif

TEST(ClearMessages, TheDriveListNamesTheMountPointAndItsLabel) {
  struct Case {
    Volume volume;
    std::string expected;
  };
  const Case cases[] = {
      {{"/", "vda"}, "/ (vda)"},
      {{"/", "/"}, "/"},
      {{"/media/usb", "usb"}, "/media/usb"},
      {{"/media/usb/", "STICK"}, "/media/usb (STICK)"},
      {{"/mnt/c", ""}, "/mnt/c"},
  };
  for (const Case& c : cases) EXPECT_EQ(driveText(c.volume), c.expected) << c.volume.root;
}

}  // namespace
}  // namespace tamrel
