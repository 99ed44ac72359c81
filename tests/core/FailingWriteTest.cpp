// SPDX-License-Identifier: GPL-3.0-or-later
// A file system whose writes fail, behind the real one: every command that writes must say
// so and change nothing, on any machine (a full disk is needed for nothing). The SQL grid's
// memory of the file must not take for written what never reached it.
#include <gtest/gtest.h>

#include <functional>

#include "Scripted.h"
#include "text/CodePage.h"
#include "text/Failure.h"

namespace tamrel {
namespace {

using test::TempDir;

// Writes fail while `failing` is set; everything else is the real file system.
class FailingWriteFileSystem final : public PosixFileSystem {
 public:
  bool failing = true;
  int writes = 0;
  void writeFileAtomic(const std::string& path, std::string_view content,
                       const std::function<void()>& beforeRename) override {
    ++writes;
    if (failing) throw Failure(failure::kDiskFull, cp1251::ru("Диск заполнен (") + path + ")", "FileSystem");
    PosixFileSystem::writeFileAtomic(path, content, beforeRename);
  }
  void replaceKeepingBackup(const std::string& path, const TextWriter& write, const std::string& backup,
                            const std::optional<FileIdentity>& original) override {
    ++writes;
    if (failing) {
      // As a full disk fails: the text is made, and its writing fails.
      write([](std::string_view) {});
      throw Failure(failure::kDiskFull, cp1251::ru("Диск заполнен (") + path + ")", "FileSystem");
    }
    PosixFileSystem::replaceKeepingBackup(path, write, backup, original);
  }
};

struct FailingHarness {
  test::ScriptedPrompter prompter;
  test::ScriptedFileDialog dialog;
  test::ScriptedChooser chooser;
  FailingWriteFileSystem fileSystem;
  test::RecordingProgress progress;
  Workspace ws{Platform{prompter, dialog, chooser, fileSystem, progress}};
};

const std::string kProject =
    "\tPath:\t\"c:\\a.shp\"\r\n(SQLtbl.1\r\n\tQuery:\t\"SELECT a FROM t WHERE x = 1\"\r\n\tConnect:\t\"c\"\r\n)\r\n";

std::string whereOf(const std::string& file) {
  const std::size_t at = file.find(" WHERE ");
  return file.substr(at + 7, file.find('"', at) - at - 7);
}

TEST(FailingWrite, EveryWritingCommandSaysSoAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(FailingHarness&, const TempDir&)> command;
    const char* file;  // the file that must stay as it was, or must not appear
  };
  const std::vector<Case> cases = {
      {"Save",
       [](FailingHarness& h, const TempDir&) {
         h.prompter.answers = {Answer::Yes};
         h.ws.save();
       },
       "p.apr"},
      {"Save As",
       [](FailingHarness& h, const TempDir& dir) {
         h.dialog.choices.push_back(dir.dir() + "q.apr");
         h.ws.saveAs();
       },
       "q.apr"},
      {"Export",
       [](FailingHarness& h, const TempDir& dir) {
         h.dialog.choices.push_back(dir.dir() + "list.txt");
         h.ws.exportList(0);
       },
       "list.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FailingHarness h;
    ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", kProject), true));
    // An older backup, and one of the file Save As would replace: a failed write keeps both.
    dir.write("p.old", "the only copy of an older version\r\n");
    dir.write("q.old", "q's backup\r\n");
    if (std::string(c.name) == "Save As") dir.write("q.apr", "q\r\n");
    h.prompter.asked.clear();
    h.prompter.answers.push_back(Answer::Yes);  // Save As: replace q.apr
    h.ws.grid.setTextMatrix(1, 4, "x = 2");
    c.command(h, dir);
    EXPECT_EQ(h.fileSystem.writes, 1);
    ASSERT_FALSE(h.prompter.asked.empty());
    EXPECT_NE(h.prompter.asked.back().text.find("Диск заполнен"), std::string::npos) << h.prompter.asked.back().text;
    EXPECT_EQ(dir.read("p.apr"), kProject);
    EXPECT_EQ(dir.read("p.old"), "the only copy of an older version\r\n");
    EXPECT_EQ(dir.read("q.old"), "q's backup\r\n");
    if (std::string(c.name) == "Save As") {
      EXPECT_EQ(dir.read("q.apr"), "q\r\n");
    } else if (std::string(c.file) != "p.apr") {
      EXPECT_FALSE(dir.exists(c.file));
    }
  }
}

// A save that did not reach the file leaves the memory of the file's SQL as it was: the
// edit is written by the next save that succeeds, and so is an edit back after that.
TEST(FailingWrite, TheGridMemoryFollowsOnlyWhatReachedTheFile) {
  TempDir dir;
  FailingHarness h;
  ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", kProject), true));
  auto save = [&](bool fails) {
    h.fileSystem.failing = fails;
    h.prompter.answers = {Answer::Yes};
    h.ws.save();
  };
  h.ws.grid.setTextMatrix(1, 4, "x = 2");
  save(true);
  EXPECT_EQ(whereOf(dir.read("p.apr")), "x = 1");
  save(false);
  EXPECT_EQ(whereOf(dir.read("p.apr")), "x = 2");
  h.ws.grid.setTextMatrix(1, 4, "x = 1");
  save(true);
  EXPECT_EQ(whereOf(dir.read("p.apr")), "x = 2");
  save(false);
  EXPECT_EQ(whereOf(dir.read("p.apr")), "x = 1");
}

}  // namespace
}  // namespace tamrel
