// SPDX-License-Identifier: GPL-3.0-or-later
// A replacement that copies a large family: the window shows the copy in the bottom frame
// and keeps answering; its cancel stops before the next file, the status line counts what
// was left behind, and Exit during the copy closes the window once the copy has stopped.
#include <QDir>
#include <QGroupBox>
#include <QCheckBox>
#include <QProgressBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "QtPlatform.h"
#include "WindowFixture.h"
#include "text/Failure.h"

namespace tamrel::test {
namespace {

// Drives a path replacement with copying through the real window and looks at the window from
// inside the running copy. The fixture loads a project over a 256 MiB file, and replaceWithCopy
// presses the button while a timer waits for the progress label. Two tests act in that callback,
// one by a cancel and one by an exit, then read the window's state and the last report after the
// command has returned. The remaining test needs no project: it opens the failure box for a copy
// with a very long path and measures it from a timer inside the box's own event loop.
struct BigFamily {
  TempDir dir;
  Window win;
  BigFamily() {
    std::filesystem::create_directories(dir.path() / "old");
    {
      // 256 MiB, sparse but for its first and last MiB.
      std::ofstream out(dir.path() / "old" / "big.shp", std::ios::binary);
      const std::string block(1 << 20, 'd');
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      // The seek lands at 268435456 - 1048576 = 267386880, so the second block ends at exactly 256
      // MiB and the gap between the blocks takes no writing.
      out.seekp((256 << 20) - static_cast<int>(block.size()));
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    dir.write("old/big.dbf", "dbf");
    // The project names just the .shp and the .dbf; the .shx goes with them as a third file. That
    // is why the tests expect 2 changed entries but 3 files.
    dir.write("old/big.shx", "shx");
    const std::string project = dir.write("p.apr", projectWithPaths({"old/big.shp", "old/big.dbf"}));
    win.w.show();
    win.w.load(QString::fromStdString(project));
    win.settle();
    QApplication::setActiveWindow(&win.w);
  }
  // Presses "Заменить" for old/ -> new/ with copying; `during` runs while the copy is shown.
  void replaceWithCopy(const std::function<void()>& during) {
    auto* tree = win.get<QTreeView>("TreeView1");
    tree->setCurrentIndex(nodeNamed(tree, "old/"));
    win.settle();
    win.get<QLineEdit>("TxtNewPath")->setText(q("new/"));
    win.get<QCheckBox>("ChkCopyFile")->setChecked(true);
    win.prompter.answers = {Answer::Yes};  // create new/
    auto* label = win.get<QLabel>("LblCopyProgress");
    auto* poll = new QTimer(&win.w);
    // An interval of zero fires whenever the event loop has nothing else to handle, so the
    // callback gets a turn during the copy if the command lets events through.
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, &win.w, [=, this] {
      if (!label->isVisible()) return;
      // Stopped before `during` runs, because its clicks may handle events and would otherwise
      // enter the callback a second time.
      poll->stop();
      ++seenDuring;
      during();
    });
    poll->start();
    win.click("CmdChangePath");
    // If the label was never visible the timer is still running here, and seenDuring stays 0 for
    // the caller's assertion to catch.
    poll->stop();
    delete poll;
    win.settle();
  }
  int seenDuring = 0;
};

TEST(WindowCopyProgress, TheCopyIsShownAndItsCancelStopsBeforeTheNextFile) {
  BigFamily f;
  auto* cancel = f.win.get<QPushButton>("CmdCancelCopy");
  QString shownText;
  bool openDisabled = false;
  f.replaceWithCopy([&] {
    shownText = f.win.label("LblCopyProgress");
    openDisabled = !f.win.get<QPushButton>("CmdOpenProj")->isEnabled() &&
                   !f.win.get<QPushButton>("CmdShowChanges")->isEnabled();
    EXPECT_TRUE(f.win.get<QProgressBar>("ProgressBar1")->isVisible());
    EXPECT_TRUE(cancel->isVisible());
    QDir().mkpath(QStringLiteral(TAMREL_SCREENSHOT_DIR));
    EXPECT_TRUE(f.win.get<QGroupBox>("Frame2")->grab().save(QStringLiteral(TAMREL_SCREENSHOT_DIR "/copy-progress.png")));
    cancel->click();
  });
  ASSERT_EQ(f.seenDuring, 1) << "the window answered while the copy ran";
  // The .dbf and .shx add three bytes each, too little to show beside 256 MB.
  EXPECT_EQ(shownText, q("Копирование: файл 1 из 3, 0 из 256 МБ"));
  EXPECT_TRUE(openDisabled) << "the other commands wait";
  EXPECT_FALSE(cancel->isVisible());
  EXPECT_FALSE(f.win.get<QLabel>("LblCopyProgress")->isVisible());
  EXPECT_TRUE(f.win.get<QPushButton>("CmdOpenProj")->isEnabled());
  // The cancel came before the first file: nothing is copied, the paths are replaced.
  EXPECT_FALSE(std::filesystem::exists(f.dir.path() / "new" / "big.dbf"));
  EXPECT_FALSE(std::filesystem::exists(f.dir.path() / "new" / "big.shp"));
  const Workspace& ws = f.win.w.workspace();
  // The cancel concerns the files alone: both entries have their new path although none of the
  // three files was copied.
  EXPECT_EQ(ws.lastReport.changedEntries, 2);
  EXPECT_EQ(ws.lastReport.notCopiedFiles, 3);
  EXPECT_TRUE(f.win.label("StatusLine").contains(q("Скопировано: 0 из 3"))) << f.win.label("StatusLine").toStdString();
  ASSERT_FALSE(f.win.prompter.asked.empty());
  EXPECT_EQ(f.win.prompter.asked.back().id, MessageId::FilesNotCopied);
}

TEST(WindowCopyProgress, ExitDuringTheCopyClosesTheWindowWhenTheCopyHasStopped) {
  BigFamily f;
  bool stillOpen = false;
  f.replaceWithCopy([&] {
    // The click comes from inside the running replacement, so the window has to put off its
    // closing until that call has unwound.
    f.win.click("CmdExit");
    stillOpen = f.win.w.isVisible();
  });
  ASSERT_EQ(f.seenDuring, 1);
  EXPECT_TRUE(stillOpen) << "not closed under the running command";
  f.win.settle();
  EXPECT_FALSE(f.win.w.isVisible()) << "closed once it ended";
  EXPECT_EQ(f.win.w.workspace().lastReport.notCopiedFiles, 3);
}

TEST(WindowCopyFailureBox, ALongDirectoryIsWrappedInsideTheScreen) {
  Window win(96);
  win.w.show();
  win.settle();
  // Each round adds 22 characters, so the loop below stops after 14 rounds at 1 + 14 * 22 = 309.
  std::string dir = "/";
  while (dir.size() < 300) dir += "verylongdirectoryname/";
  gui::QtPrompter prompter(&win.w);
  QSize shown;
  QString text;
  // Queued before ask(), which blocks in the modal box's event loop; the lambda runs in that loop
  // and ends it by pressing Abort.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shown = box->size();
    text = box->text();
    QDir().mkpath(QStringLiteral(TAMREL_SCREENSHOT_DIR));
    EXPECT_TRUE(box->grab().save(QStringLiteral(TAMREL_SCREENSHOT_DIR "/copy-failure-long-path.png")));
    box->button(QMessageBox::Abort)->click();
  });
  const Failure f(failure::kIoError, Message(MessageId::FailNameTooLong).text(dir + "roads.shp"), "FileSystem");
  const Answer answer = prompter.ask(
      Message(MessageId::CopyFailed, MessageId::TitleError).text(dir + "roads.shp").text("/new/roads.shp").number(57).failure(f),
      Buttons::AbortRetryIgnore, Icon::Stop);
  EXPECT_EQ(answer, Answer::Abort);
  // A default QSize is invalid, so this fails if the lambda never got as far as measuring the box.
  ASSERT_TRUE(shown.isValid());
  EXPECT_LE(shown.width(), win.w.screen()->availableGeometry().width());
  EXPECT_LE(shown.width(), 900) << "the path is broken into lines, not one line as wide as itself";
  EXPECT_TRUE(text.contains(q("Слишком длинное имя файла"))) << "in the window's language";
  EXPECT_FALSE(text.contains(QStringLiteral("File name too long")));
}

}  // namespace
}  // namespace tamrel::test
