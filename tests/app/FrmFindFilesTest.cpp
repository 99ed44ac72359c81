// SPDX-License-Identifier: GPL-3.0-or-later
// "Найти файлы…" in the real window: choose a folder, search, see the proposals, pick one
// of the ambiguous places, apply, and see the tree; cancelling a search.
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QProgressBar>
#include <QSettings>
#include <QTableWidget>
#include <QTreeView>

#include "FrmFindFiles.h"
#include "WindowFixture.h"
#include "commands/MoveCommand.h"

namespace tamrel::test {
namespace {

// Runs the find-files dialog against small directory trees built on disk, from the button in the
// main window to the changed paths in the workspace. The fixture writes and loads a project whose
// paths lead nowhere, open() brings up the dialog with one folder added, and waitFor() keeps
// events flowing until the search has ended. The tests then read the proposal table, change or
// cancel the search, or apply the ticked rows and compare the workspace's paths. The project's
// text is kept so that a test can show that applying leaves the file on disk as it was.
struct FindFixture {
  TempDir dir;
  Window win;
  std::string original;
  // The text is built before the body runs, so the same string is written to disk and kept for the
  // later comparison.
  explicit FindFixture(const std::vector<std::string>& paths) : original(projectWithPaths(paths)) {
    // The dialog offers the folders of its last search: each case starts without them.
    QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).remove(QStringLiteral("findFolders"));
    win.w.load(QString::fromStdString(dir.write("p.apr", original)));
    win.w.show();
    win.settle();
  }
  gui::FrmFindFiles* open(const QString& folder) {
    win.click("CmdFindFiles");
    win.settle();
    auto* dialog = win.w.findChild<gui::FrmFindFiles*>();
    // An ASSERT macro returns without a value and cannot stand in a function with a result; hence
    // the EXPECT, the null return and the callers' own ASSERT_NE.
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    // Takes the place of the folder chooser, so the click on the add button gets its answer at
    // once and no dialog waits for a user.
    dialog->chooseFolder = [folder] { return folder; };
    dialog->findChild<QPushButton*>("CmdAddFolder")->click();
    return dialog;
  }
  // Lets the search run to its end; it runs on its own thread and reports by queued calls.
  static void waitFor(gui::FrmFindFiles* dialog) {
    // Sleeping would not do here: the end of the search arrives as a queued call, which needs this
    // thread to process events. The limit of 60 seconds keeps a stuck search from hanging the run.
    QElapsedTimer t;
    t.start();
    while (dialog->searching() && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(dialog->searching()) << "the search did not end";
  }
  std::vector<std::string> paths() { return sortedPaths(win.w.workspace()); }
};

TEST(WindowFindFiles, ProposesTicksOnlyTheUnambiguousAndAppliesTheTickedRows) {
  // Four paths in three old directories give three rows, since a proposal covers a directory:
  // roads is found in one place, x in two and none nowhere.
  FindFixture f({"/gone/roads/roads.shp", "/gone/roads/roads.dbf", "/gone/x/x.shp", "/gone/none/n.shp"});
  f.dir.write("disk/new/roads.shp", "x");
  // The name on disk differs in case from the project's roads.dbf; it still counts as found, and
  // the applied path keeps the project's spelling.
  f.dir.write("disk/new/ROADS.DBF", "x");
  f.dir.write("disk/a/x.shp", "x");
  f.dir.write("disk/b/x.shp", "x");
  const std::string disk = f.dir.dir() + "disk/";
  auto* dialog = f.open(QString::fromStdString(disk));
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QPushButton*>("CmdSearch")->click();
  // A search this small may be over before the check, so a hidden bar is accepted once searching()
  // is false.
  EXPECT_TRUE(dialog->findChild<QProgressBar*>("PrgSearch")->isVisibleTo(dialog) || !dialog->searching());
  FindFixture::waitFor(dialog);
  EXPECT_FALSE(dialog->findChild<QProgressBar*>("PrgSearch")->isVisibleTo(dialog));

  auto* table = dialog->findChild<QTableWidget*>("TblProposals");
  ASSERT_EQ(table->rowCount(), 3);
  // Rows are looked up by their old directory, so the test does not depend on their order; at()
  // throws if one is absent.
  std::map<QString, int> rows;
  for (int r = 0; r < table->rowCount(); ++r) rows[table->item(r, 0)->text()] = r;
  const int roads = rows.at(q("/gone/roads/")), x = rows.at(q("/gone/x/")), none = rows.at(q("/gone/none/"));
  EXPECT_EQ(table->item(roads, 0)->checkState(), Qt::Checked);
  EXPECT_EQ(table->item(roads, 1)->text(), QString::fromStdString(disk + "new/"));
  EXPECT_EQ(table->item(roads, 2)->text(), q("2 из 2"));
  EXPECT_EQ(table->item(x, 0)->checkState(), Qt::Unchecked) << "found in two places: not ticked";
  auto* choices = qobject_cast<QComboBox*>(table->cellWidget(x, 1));
  ASSERT_NE(choices, nullptr);
  // Entry 0 is the prompt, followed by the two places, so index 2 chosen below is disk/b/.
  ASSERT_EQ(choices->count(), 3);
  EXPECT_TRUE(choices->itemText(1).startsWith(QString::fromStdString(disk + "a/")));
  EXPECT_TRUE(choices->itemText(2).startsWith(QString::fromStdString(disk + "b/")));
  EXPECT_EQ(table->item(none, 1)->text(), q("не найдено"));
  EXPECT_FALSE(table->item(none, 0)->flags() & Qt::ItemIsUserCheckable);

  choices->setCurrentIndex(2);
  EXPECT_EQ(table->item(x, 0)->checkState(), Qt::Checked) << "choosing a place ticks the row";
  dialog->resize(900, 360);
  QDir().mkpath(QStringLiteral(TAMREL_SCREENSHOT_DIR));
  EXPECT_TRUE(dialog->grab().save(QStringLiteral(TAMREL_SCREENSHOT_DIR "/find-files.png")));
  dialog->findChild<QPushButton*>("CmdApply")->click();
  f.win.settle();

  // Both roads files moved, x.shp went to the place picked in the box, and n.shp kept its path
  // because its row could not be ticked.
  EXPECT_EQ(f.paths(), (std::vector<std::string>{"/gone/none/n.shp", disk + "b/x.shp", disk + "new/roads.dbf",
                                                 disk + "new/roads.shp"}));
  // The tree shows the new places and still the one missing directory; nothing is saved.
  const auto missing = missingDirectories(f.win.w.workspace());
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].directory, "/gone/none/");
  auto* tree = f.win.get<QTreeView>("TreeView1");
  const auto* m = tree->model();
  EXPECT_FALSE(m->match(m->index(0, 0), Qt::DisplayRole, QString::fromStdString(disk + "new/"), 1,
                        Qt::MatchRecursive | Qt::MatchExactly)
                   .isEmpty());
  EXPECT_TRUE(m->match(m->index(0, 0), Qt::DisplayRole, q("/gone/roads/"), 1, Qt::MatchRecursive | Qt::MatchExactly)
                  .isEmpty());
  EXPECT_EQ(f.dir.read("p.apr"), f.original);
  EXPECT_FALSE(f.dir.exists("p.old"));
  EXPECT_TRUE(f.win.prompter.asked.empty());
}

// Proposals belong to the folders and the depth they were found with: changing either drops
// them, so that "Применить отмеченные" never applies what another search found.
TEST(WindowFindFiles, ChangingTheFoldersOrTheDepthDropsTheProposals) {
  FindFixture f({"/gone/roads/roads.shp"});
  f.dir.write("disk/new/roads.shp", "x");
  f.dir.write("other/elsewhere.txt", "x");
  for (const char* change : {"add a folder", "remove a folder", "change the depth"}) {
    SCOPED_TRACE(change);
    auto* dialog = f.open(QString::fromStdString(f.dir.dir() + "disk/"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>("CmdSearch")->click();
    FindFixture::waitFor(dialog);
    auto* table = dialog->findChild<QTableWidget*>("TblProposals");
    ASSERT_EQ(table->rowCount(), 1);
    ASSERT_TRUE(dialog->findChild<QPushButton*>("CmdApply")->isEnabled());
    // Made a std::string so that the comparisons below go by content, not by pointer.
    const std::string what = change;
    if (what == "add a folder") {
      // Replaced after the search, so this click adds a different folder from the one that open()
      // added.
      dialog->chooseFolder = [&f] { return QString::fromStdString(f.dir.dir() + "other/"); };
      dialog->findChild<QPushButton*>("CmdAddFolder")->click();
    } else if (what == "remove a folder") {
      // The remove button is given a current row to work on, as a user would select one first.
      dialog->findChild<QListWidget*>("LstFolders")->setCurrentRow(0);
      dialog->findChild<QPushButton*>("CmdRemoveFolder")->click();
    } else {
      auto* depth = dialog->findChild<QSpinBox*>("SpnDepth");
      // A spin box signals a change when its value really differs, so the new depth must lie
      // within its range and not be clamped back to the old one.
      depth->setValue(depth->value() - 1);
    }
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_FALSE(dialog->findChild<QPushButton*>("CmdApply")->isEnabled());
    dialog->findChild<QPushButton*>("CmdClose")->click();
    // Deleted at once, so that findChild in the next round's open() cannot return this closed
    // dialog.
    delete dialog;
    f.win.settle();
  }
}

TEST(WindowFindFiles, CancelStopsTheSearchAndProposesNothing) {
  FindFixture f({"/gone/a/f.shp"});
  // Makes 30 directories with 100 subdirectories each, for instance disk/1/31 for i = 31, to give
  // the search work to be cancelled in. The one match lies in disk/0/0.
  for (int i = 0; i < 3000; ++i) std::filesystem::create_directories(f.dir.path() / "disk" / std::to_string(i % 30) / std::to_string(i));
  f.dir.write("disk/0/0/f.shp", "x");
  auto* dialog = f.open(QString::fromStdString(f.dir.dir() + "disk"));
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QPushButton*>("CmdSearch")->click();
  // The test handles no events between the two clicks, so the cancel is asked for before waitFor()
  // begins to deliver queued reports.
  dialog->findChild<QPushButton*>("CmdCancel")->click();
  FindFixture::waitFor(dialog);
  EXPECT_TRUE(dialog->findChild<QLabel*>("LblStatus")->text().startsWith(q("Поиск прерван")))
      << dialog->findChild<QLabel*>("LblStatus")->text().toStdString();
  EXPECT_EQ(dialog->findChild<QTableWidget*>("TblProposals")->rowCount(), 0);
  EXPECT_TRUE(dialog->findChild<QPushButton*>("CmdSearch")->isEnabled()) << "a new search can start";
  dialog->findChild<QPushButton*>("CmdClose")->click();
  f.win.settle();
  EXPECT_EQ(f.paths(), std::vector<std::string>{"/gone/a/f.shp"});
}

TEST(WindowFindFiles, TheButtonSitsBesideReplaceInThePathFrame) {
  Window win;
  win.w.load(QString::fromStdString(samplePath()));
  win.w.show();
  win.settle();
  auto* button = win.get<QPushButton>("CmdFindFiles");
  auto* replace = win.get<QPushButton>("CmdChangePath");
  EXPECT_EQ(button->text(), q("Найти файлы…"));
  EXPECT_EQ(button->parentWidget()->objectName(), QStringLiteral("Frame1"));
  // Positions are relative to the parent widget. Equal y puts the buttons in one row, and the next
  // two checks rule out an overlap with the replace button and a right edge outside the frame.
  EXPECT_EQ(button->y(), replace->y());
  EXPECT_GE(button->x(), replace->x() + replace->width());
  EXPECT_LE(button->x() + button->width(), button->parentWidget()->width());
  QDir().mkpath(QStringLiteral(TAMREL_SCREENSHOT_DIR));
  EXPECT_TRUE(win.w.grab().save(QStringLiteral(TAMREL_SCREENSHOT_DIR "/tamrel-main-find.png")));
}

}  // namespace
}  // namespace tamrel::test
