// SPDX-License-Identifier: GPL-3.0-or-later
// The copying's progress and its cancel: a family with a large sparse file is reported file
// by file and byte by byte, and a cancel stops before the next file, leaving what was copied
// and counting the rest as not copied, while the replacement itself is made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Scripted.h"

namespace tamrel {
namespace {

using test::ScriptedChooser;
using test::ScriptedFileDialog;
using test::ScriptedPrompter;
using test::TempDir;

// Records the copy reports; asks to cancel once `cancelAfterBytes` bytes were reported.
class CopyWatcher final : public Progress {
 public:
  void start(std::int64_t) override {}
  void set(std::int64_t) override {}
  void finish() override {}
  void startCopy(int files, std::int64_t bytes) override {
    ++families;
    familyFiles = files;
    familyBytes = bytes;
    showing = true;
  }
  void copied(int filesDone, std::int64_t bytesDone) override {
    EXPECT_TRUE(showing);
    EXPECT_GE(bytesDone, lastBytes) << "the bytes only grow within a family";
    EXPECT_LE(bytesDone, familyBytes);
    lastBytes = bytesDone;
    lastFiles = filesDone;
    ++reports;
    if (cancelAfterBytes >= 0 && bytesDone >= cancelAfterBytes) cancel = true;
  }
  void finishCopy() override {
    showing = false;
    ++finishes;
  }
  bool cancelRequested() override {
    ++asked;
    return cancel;
  }

  std::int64_t cancelAfterBytes = -1;
  bool cancel = false, showing = false;
  int families = 0, familyFiles = 0, reports = 0, finishes = 0, asked = 0, lastFiles = 0;
  std::int64_t familyBytes = 0, lastBytes = 0;
};

struct Copying {
  ScriptedPrompter prompter;
  ScriptedFileDialog dialog;
  ScriptedChooser chooser;
  NativeFileSystem fileSystem;
  CopyWatcher progress;
  Workspace ws{Platform{prompter, dialog, chooser, fileSystem, progress}};
  TempDir dir;
#ifdef _WIN32
  static constexpr std::int64_t kBig = 16ll << 20;  // the Windows layer copies holes as zeros
#else
  static constexpr std::int64_t kBig = 512ll << 20;  // 512 MiB, nearly all of it a hole
#endif

  Copying() {
    // big.shp: three stretches of data in a sparse file, so that the copy reports within it.
    std::filesystem::create_directories(dir.path() / "old");
    {
      std::ofstream out(dir.path() / "old" / "big.shp", std::ios::binary);
      const std::string block(256 << 10, 'd');
      for (const std::int64_t at : {std::int64_t{0}, kBig / 2, kBig - static_cast<std::int64_t>(block.size())}) {
        out.seekp(at);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
      }
    }
    dir.write("old/big.dbf", std::string(1000, 'b'));
    dir.write("old/big.shx", std::string(100, 'x'));
    const std::string project = dir.write("p.apr", test::projectWithPaths({"old/big.shp"}));
    EXPECT_TRUE(ws.openSequence(project, true));
  }
  void replaceWithCopy() {
    int node = 0;
    for (int i = 1; i <= ws.tree.count(); ++i)
      if (ws.tree.node(i).text == "old/") node = i;
    ASSERT_NE(node, 0);
    prompter.answers = {Answer::Yes};  // create new/
    ws.replace(test::nodeRequest(ws, node, "new/", false, {true, false}));
  }
  bool copied(const char* name) const { return std::filesystem::exists(dir.path() / "new" / name); }
};

TEST(CopyProgress, TheFamilyIsReportedFileByFileAndByteByByte) {
  Copying c;
  c.replaceWithCopy();
  EXPECT_EQ(c.ws.lastReport.copiedFiles, 3);
  EXPECT_EQ(c.progress.families, 1);
  EXPECT_EQ(c.progress.familyFiles, 3);
  EXPECT_EQ(c.progress.familyBytes, Copying::kBig + 1100);
  EXPECT_EQ(c.progress.lastBytes, c.progress.familyBytes) << "the bar ends full";
  EXPECT_EQ(c.progress.lastFiles, 3);
#ifndef _WIN32
  // The POSIX layer tells the bytes as it copies them; the Windows one copies in one call.
  EXPECT_GT(c.progress.reports, 12) << "the big file's data stretches are reported as they are copied";
#endif
  EXPECT_EQ(c.progress.finishes, 1);
  EXPECT_FALSE(c.progress.showing);
  EXPECT_EQ(std::filesystem::file_size(c.dir.path() / "new" / "big.shp"), static_cast<std::uintmax_t>(Copying::kBig));
}

TEST(CopyProgress, ACancelStopsBeforeTheNextFileAndKeepsWhatIsCopied) {
  Copying c;
  // Files are copied in name order: big.dbf, big.shp, big.shx. The cancel comes while
  // big.shp is being copied: it is finished, big.shx is not begun.
  c.progress.cancelAfterBytes = 1000 + 1;
  c.replaceWithCopy();
  EXPECT_TRUE(c.copied("big.dbf"));
  EXPECT_TRUE(c.copied("big.shp"));
  EXPECT_EQ(std::filesystem::file_size(c.dir.path() / "new" / "big.shp"), static_cast<std::uintmax_t>(Copying::kBig))
      << "the file being copied is copied whole";
  EXPECT_FALSE(c.copied("big.shx"));
  EXPECT_EQ(c.ws.lastReport.copiedFiles, 2);
  EXPECT_EQ(c.ws.lastReport.notCopiedFiles, 1);
  EXPECT_EQ(c.ws.lastReport.changedEntries, 1) << "the replacement is made all the same";
  EXPECT_EQ(c.ws.paths[0].path, "new/big.shp");
  EXPECT_EQ(c.progress.finishes, 1);
  // The box that says how many were left behind, as after an Abort.
  ASSERT_FALSE(c.prompter.asked.empty());
  EXPECT_EQ(c.prompter.asked.back().id, MessageId::FilesNotCopied);
}

}  // namespace
}  // namespace tamrel
