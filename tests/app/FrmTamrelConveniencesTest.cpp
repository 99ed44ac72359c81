// SPDX-License-Identifier: GPL-3.0-or-later
// The window's undo and redo keys, the unsaved mark in its title, the status line after a
// replacement, the command keys, Enter in the new-path box, dropping a project, and the
// recent projects (in the test run's own settings directory).
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QShortcut>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <filesystem>

#include "QtPlatform.h"
#include "RecentProjects.h"
#include "WindowFixture.h"

namespace tamrel::test {
namespace {

// Exercises the main window as a user at the keyboard and mouse would, with title, status line and
// path table as the evidence. Each test builds a Sample, which copies the example project into a
// temporary directory, shows the window and makes it active so that keys find a focused widget.
// prepare() sets up a replacement, key() sends a key to the focused widget, and table() gives a
// snapshot to compare before and after undo and redo. Questions and file dialogs are answered from
// lists set beforehand, so those answers must be in place before the command that asks.
QString titleOf(const char* file, bool modified) {
  return QString::fromUtf8(file) + (modified ? "*" : "") + q(" — Смена пути в проекте");
}

// The sample copied into a temporary directory and opened in the shown, active window; the
// settings start empty.
struct Sample {
  TempDir dir;
  Window win;
  // With open set to false the window starts without a project, for the tests that drop or load
  // one themselves.
  explicit Sample(bool open = true) {
    QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).clear();
    // Working on a copy lets the tests save, copy and add files without touching the example in
    // the source tree.
    std::filesystem::copy(std::filesystem::path(TAMREL_SOURCE_DIR) / "examples" / "sample", dir.path(),
                          std::filesystem::copy_options::recursive);
    win.w.show();
    if (open) win.w.load(file());
    win.settle();
    QApplication::setActiveWindow(&win.w);
  }
  QString file(const char* name = "sample.apr") const { return QString::fromStdString((dir.path() / name).string()); }
  // One line per entry in table order, with a star for a changed one, as in "scans/scan.tif*".
  // Comparing two snapshots therefore covers paths, order and changed marks together.
  std::string table() {
    std::string out;
    for (const PathEntry& e : win.w.workspace().paths.entries) out += e.path + (e.changed ? "*\n" : "\n");
    return out;
  }
  // Selects the directory node and types the new path into its box.
  void prepare(const char* node, const char* newPath) {
    auto* tree = win.get<QTreeView>("TreeView1");
    tree->setCurrentIndex(nodeNamed(tree, node));
    auto* box = win.get<QLineEdit>("TxtNewPath");
    // The focus stays in the box after this, which lets a test press Enter there straight away.
    box->setFocus();
    box->setText(q(newPath));
    win.settle();
  }
  void key(int key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
    // Goes where a real key press would go, so a focused text box has the chance to take the key
    // before the window does; the window itself is the fallback when nothing has the focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &win.w;
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
    win.settle();
  }
  QString status() { return win.label("StatusLine"); }
};

TEST(WindowUndo, ReplaceUndoRedoAndTheTitlesMark) {
  Sample s;
  EXPECT_EQ(s.win.w.windowTitle(), titleOf("sample.apr", false));
  const std::string opened = s.table();
  s.prepare("images/", "scans/");
  // The keys reach the window from the path boxes too, which would keep them for their typing.
  s.win.click("CmdChangePath");
  const std::string replaced = s.table();
  // Without this a replacement that did nothing would make the undo check below pass for nothing.
  ASSERT_NE(replaced, opened);
  EXPECT_EQ(s.win.w.windowTitle(), titleOf("sample.apr", true));
  auto* tree = s.win.get<QTreeView>("TreeView1");
  EXPECT_TRUE(nodeNamed(tree, "scans/").isValid());

  s.win.get<QLineEdit>("TxtNewPath")->setFocus();
  s.key(Qt::Key_Z);
  EXPECT_EQ(s.table(), opened);
  EXPECT_TRUE(nodeNamed(tree, "images/").isValid()) << "the tree is rebuilt from the restored table";
  EXPECT_FALSE(nodeNamed(tree, "scans/").isValid());
  // Undoing back to the state on disk clears the mark again, so the star follows the difference
  // from the saved state and not the mere fact that commands were run.
  EXPECT_EQ(s.win.w.windowTitle(), titleOf("sample.apr", false));
  EXPECT_EQ(s.status(), q("Замена путей отменена."));

  s.key(Qt::Key_Y);
  EXPECT_EQ(s.table(), replaced);
  EXPECT_EQ(s.win.w.windowTitle(), titleOf("sample.apr", true));
  // Undone once more first, so that there is something for Ctrl+Shift+Z to redo.
  s.key(Qt::Key_Z);
  s.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(s.table(), replaced) << "Ctrl+Shift+Z redoes as Ctrl+Y does";
  EXPECT_TRUE(s.win.prompter.asked.empty());
}

TEST(WindowUndo, AnSqlEditIsUndoneAndTheEditorKeepsItsOwnKeys) {
  Sample s;
  s.win.get<QTabWidget>("SSTab1")->setCurrentIndex(1);
  auto* grid = s.win.get<QTableView>("MSFlexGrid1");
  const QString before = grid->model()->data(grid->model()->index(1, 3)).toString();
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(1, 3));
  // F2 opens the editor over the current cell.
  s.key(Qt::Key_F2, Qt::NoModifier);
  auto* editor = s.win.get<QLineEdit>("TxtEditCell");
  ASSERT_TRUE(editor->isVisible());
  QTest::keyClicks(editor, QStringLiteral("streets"));
  // The typed word replaced the old text instead of joining it, so the editor opens with its
  // content selected.
  ASSERT_EQ(editor->text(), QStringLiteral("streets"));
  s.key(Qt::Key_Z);
  EXPECT_TRUE(editor->isVisible()) << "the editor stays open";
  EXPECT_EQ(editor->text(), before) << "its own typing was undone";
  // Nothing has been committed yet, so the workspace must have no step of its own to undo.
  EXPECT_FALSE(s.win.w.workspace().canUndo());

  // setText also clears the line edit's undo history, so the next undo key after the commit cannot
  // be about typing.
  editor->setText(QStringLiteral("streets"));
  s.key(Qt::Key_Return, Qt::NoModifier);
  ASSERT_FALSE(editor->isVisible());
  EXPECT_EQ(grid->model()->data(grid->model()->index(1, 3)).toString(), QStringLiteral("streets"));
  EXPECT_EQ(s.win.w.windowTitle(), titleOf("sample.apr", true));
  s.key(Qt::Key_Z);
  EXPECT_EQ(grid->model()->data(grid->model()->index(1, 3)).toString(), before);
  EXPECT_EQ(s.win.w.windowTitle(), titleOf("sample.apr", false));
  EXPECT_EQ(s.status(), q("Изменение SQL отменено."));

  // The editor open while another window has the focus (which leaves it open): the undo key
  // that reaches the window then is still the editor's.
  s.key(Qt::Key_Y);
  ASSERT_EQ(grid->model()->data(grid->model()->index(1, 3)).toString(), QStringLiteral("streets"));
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(1, 3));
  s.key(Qt::Key_F2, Qt::NoModifier);
  ASSERT_TRUE(editor->isVisible());
  QTest::keyClicks(editor, QStringLiteral("-x"));
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  s.win.settle();
  ASSERT_TRUE(editor->isVisible());
  ASSERT_FALSE(editor->hasFocus());
  int undoKeys = 0;
  for (QShortcut* shortcut : s.win.w.findChildren<QShortcut*>())
    if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_Z)) {
      // The editor has lost the focus and a key sent by key() would not reach it, so the
      // shortcut's signal is raised directly.
      emit shortcut->activated();
      ++undoKeys;
    }
  // Exactly one shortcut may carry this key: with none the checks below would test nothing, and
  // with two the undo would run twice.
  ASSERT_EQ(undoKeys, 1);
  s.win.settle();
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->text(), QStringLiteral("streets")) << "the editor's typing was undone";
  EXPECT_EQ(grid->model()->data(grid->model()->index(1, 3)).toString(), QStringLiteral("streets"))
      << "the committed edit stays";
  EXPECT_EQ(s.win.w.windowTitle(), titleOf("sample.apr", true));
}

TEST(WindowStatusLine, CountsAReplacementWithCopyingUntilTheNextCommand) {
  Sample s;
  EXPECT_FALSE(s.win.get<QLabel>("StatusLine")->isVisible()) << "nothing to say before a replacement";
  s.prepare("data/", "moved/");
  s.win.get<QCheckBox>("ChkCopyFile")->click();
  s.win.prompter.answers = {Answer::Yes};  // create the new directory
  s.win.click("CmdChangePath");
  const CommandReport& report = s.win.w.workspace().lastReport;
  // Seven entries less the two missing ones leave five files named by the project; the .shx files
  // of roads and rivers make the seven copied files counted further down.
  EXPECT_EQ(report.changedEntries, 7);
  // lakes.shp and lakes.dbf are not in the sample, so nothing brought them to the new place.
  EXPECT_EQ(report.missingAtNewPlace, 2);
  EXPECT_TRUE(std::filesystem::exists(s.dir.path() / "moved" / "roads.shp"));
  auto* line = s.win.get<QLabel>("StatusLine");
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(s.status(), q("Изменено: 7, <span style=\"color:#c00000\">нет файла: 2</span><br>Скопировано: %1")
                            .arg(report.copiedFiles));
  EXPECT_EQ(line->toolTip(),
            q("Изменено записей: 7, нет файла на новом месте: 2, скопировано файлов: %1, не скопировано: 0")
                .arg(report.copiedFiles));
  // roads and rivers with their .shx, and города.dbf: every file of data/ that the project names.
  EXPECT_EQ(report.copiedFiles, 7);
  // `report` refers to the workspace's last report, which later commands may change, so the number
  // is kept by value for the message after the undo.
  const int copied = report.copiedFiles;

  s.win.get<QTreeView>("TreeView1")->setFocus();
  s.key(Qt::Key_Z);
  EXPECT_TRUE(std::filesystem::exists(s.dir.path() / "moved" / "roads.shp")) << "an undo removes no copied file";
  // The second line belongs to the message just when files were copied; with 7 copied it says that
  // 7 files stayed on disk.
  const QString undone = q("Замена путей отменена.") +
                         (copied > 0 ? q("<br>Файлы остались на диске: %1").arg(copied) : QString());
  EXPECT_EQ(s.status(), undone);
  s.win.click("CmdChangePath");  // the root is selected: a replacement that does nothing keeps the line
  EXPECT_EQ(s.status(), undone);
  auto* grid = s.win.get<QTableView>("MSFlexGrid1");
  grid->setCurrentIndex(grid->model()->index(1, 3));
  s.win.click("CmdSortSQL_0");  // one of the two sorts by FROM reorders the rows
  s.win.click("CmdSortSQL_1");
  EXPECT_FALSE(line->isVisible()) << "the next command that changed something empties it";

  // The window widened: the line stays between the export buttons and Exit.
  s.win.w.resize(s.win.w.width() + 300, s.win.w.height());
  // The layout is brought up to date before the geometries are read.
  s.win.settle();
  // right() is the last pixel inside the rectangle, so the strict comparisons allow the widgets to
  // touch but not to overlap.
  EXPECT_LT(line->geometry().right(), s.win.get<QPushButton>("CmdExit")->geometry().left());
  EXPECT_GT(line->geometry().left(), s.win.get<QPushButton>("CmdExport_1")->geometry().right());
}

TEST(WindowKeys, CtrlSSavesCtrlShiftSSavesAsAndEnterReplaces) {
  Sample s;
  s.prepare("images/", "scans/");
  s.key(Qt::Key_Return, Qt::NoModifier);  // Enter in the new-path box presses "Заменить"
  ASSERT_NE(s.table().find("scans/scan.tif*"), std::string::npos);
  s.win.prompter.answers = {Answer::Yes};
  s.key(Qt::Key_S);
  ASSERT_EQ(s.win.prompter.asked.size(), 1u);
  // A plain save asks before it overwrites, and the queued Yes answers that one question.
  EXPECT_EQ(s.win.prompter.asked[0].text, "Сохранить изменения?");
  EXPECT_NE(s.dir.read("sample.apr").find("\tPath:\t\"scans/scan.tif\"\r\n"), std::string::npos);
  EXPECT_EQ(s.win.w.windowTitle(), titleOf("sample.apr", false));

  // The save made the replaced paths the clean state, so going back to the opened ones now counts
  // as a change.
  s.key(Qt::Key_Z);
  EXPECT_EQ(s.win.w.windowTitle(), titleOf("sample.apr", true)) << "undone past the save";
  s.win.dialog.choices = {s.dir.dir() + "other.apr"};
  s.key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(s.win.dialog.shown.size(), 1u);
  EXPECT_TRUE(s.dir.exists("other.apr"));
  // Save As moves the project to the new name and makes the current, undone table its clean state,
  // so the star goes although the undo was not redone.
  EXPECT_EQ(s.win.w.windowTitle(), titleOf("other.apr", false));

  // An empty choice stands for a cancelled dialog. The list of shown dialogs keeps growing through
  // the test: Save As is the first, export the second, open the third.
  s.win.dialog.choices = {std::nullopt};  // the export's dialog, cancelled
  s.key(Qt::Key_E);
  EXPECT_EQ(s.win.dialog.shown.size(), 2u) << "Ctrl+E exports";
  s.win.dialog.choices = {std::nullopt};  // the open dialog, cancelled
  s.key(Qt::Key_O);
  ASSERT_EQ(s.win.dialog.shown.size(), 3u);
  // The title is held in Windows-1251 and is converted before it is compared with the UTF-8
  // literal.
  EXPECT_EQ(cp1251::toUtf8(s.win.dialog.shown[2].title), "Проект ArcView");
}

// Sends the enter event and then the drop, both synchronously, so the mime data and events on the
// stack outlive their handling. The drop is sent whether or not the enter was accepted, so the
// window's drop handling has to refuse unsuitable files by itself.
void drop(QWidget& target, const QStringList& files) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& f : files) urls << QUrl::fromLocalFile(f);
  mime.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &dropped);
}

TEST(WindowDrop, ADroppedProjectOpensAsACommandLineNameDoes) {
  struct Case {
    const char* name;
    QStringList files;  // in the sample's directory
    const char* opens;  // the project then open, or nullptr
  };
  const Case cases[] = {
      {"no project", {q("sample.txt")}, nullptr},
      {"a project", {q("sample.apr")}, "sample.apr"},
      {"a project named in capitals", {q("SAMPLE.APR")}, "SAMPLE.APR"},
      {"two projects at once", {q("sample.apr"), q("SAMPLE.APR")}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window for each case, so a project opened by one cannot make the next one pass.
    Sample s(false);
    // The two names differ in case alone, so the file system must tell them apart: copy_file
    // throws when its target already exists.
    std::filesystem::copy_file(s.dir.path() / "sample.apr", s.dir.path() / "SAMPLE.APR");
    EXPECT_EQ(s.win.w.windowTitle(), q("Смена пути в проекте"));
    QStringList files;
    for (const QString& f : c.files) files << s.file(f.toUtf8().constData());
    drop(s.win.w, files);
    s.win.settle();
    if (!c.opens) {
      EXPECT_TRUE(s.win.w.workspace().project.ProjFileFullName.empty()) << "only one project is taken";
      EXPECT_EQ(s.win.w.windowTitle(), q("Смена пути в проекте"));
    } else {
      EXPECT_EQ(gui::decoded(s.win.w.workspace().project.ProjFileFullName), s.file(c.opens));
      // More than a handful of nodes shows that the project was really read and its tree built,
      // not just its name stored.
      EXPECT_GT(s.win.w.workspace().tree.count(), 5);
      EXPECT_EQ(s.win.w.windowTitle(), titleOf(c.opens, false));
    }
    EXPECT_TRUE(s.win.dialog.shown.empty());
    EXPECT_TRUE(s.win.prompter.asked.empty());
  }
}

TEST(WindowRecent, TheOpenButtonOffersTheLastProjectsNewestFirst) {
  Sample s(false);
  auto* open = s.win.get<QPushButton>("CmdOpenProj");
  // The signal is raised directly in place of a right click on the button.
  emit open->customContextMenuRequested(QPoint(2, 2));
  EXPECT_EQ(s.win.w.findChild<QMenu*>(QStringLiteral("RecentProjectsMenu")), nullptr) << "no list, no menu";

  std::filesystem::copy_file(s.dir.path() / "sample.apr", s.dir.path() / "second.apr");
  s.win.w.load(s.file());
  s.win.w.load(s.file("second.apr"));
  EXPECT_EQ(gui::RecentProjects::list(), QStringList({s.file("second.apr"), s.file()}));
  emit open->customContextMenuRequested(QPoint(2, 2));
  auto* menu = s.win.w.findChild<QMenu*>(QStringLiteral("RecentProjectsMenu"));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  // The menu follows the list, newest first, so action 1 is sample.apr, the older of the two.
  // Opening it moves it to the front without adding a second entry.
  menu->actions()[1]->trigger();
  s.win.settle();
  EXPECT_EQ(gui::decoded(s.win.w.workspace().project.ProjFileFullName), s.file());
  EXPECT_EQ(gui::RecentProjects::list().front(), s.file());
  // Both projects lie in one directory, which is listed once. section() with -2 cuts off the last
  // part, so "/tmp/x/sample.apr" gives "/tmp/x".
  EXPECT_EQ(gui::RecentProjects::directories(), QList<QUrl>({QUrl::fromLocalFile(s.file().section('/', 0, -2))}));
  menu->close();

  // Ten are kept.
  for (int i = 0; i < 12; ++i) {
    const std::string name = "p" + std::to_string(i) + ".apr";
    std::filesystem::copy_file(s.dir.path() / "sample.apr", s.dir.path() / name);
    // Added straight to the list without loading. With the two projects already there this makes
    // 14 names, and the limit of ten drops sample.apr, second.apr, p0 and p1.
    gui::RecentProjects::add(s.file(name.c_str()));
  }
  // The ten newest, newest first: p11 down to p2.
  QStringList ten;
  for (int i = 11; i >= 2; --i) ten << s.file(("p" + std::to_string(i) + ".apr").c_str());
  EXPECT_EQ(gui::RecentProjects::list(), ten);
  emit open->customContextMenuRequested(QPoint(2, 2));
  // The menus opened earlier may still be children of the window after closing, so a search for a
  // single child could return an old one with two actions.
  const auto menus = s.win.w.findChildren<QMenu*>(QStringLiteral("RecentProjectsMenu"));
  ASSERT_FALSE(menus.isEmpty());
  menu = menus.back();  // the one just opened
  EXPECT_EQ(menu->actions().size(), 10);
  menu->close();
}

TEST(WindowPictures, TheStatusLineAfterAReplacement) {
  Sample s;
  s.prepare("data/", "moved/");
  s.win.click("CmdChangePath");
  // Opens every branch so that the picture shows the files below the directories too.
  s.win.get<QTreeView>("TreeView1")->expandAll();
  s.win.settle();
  QDir().mkpath(QStringLiteral(TAMREL_SCREENSHOT_DIR));
  const QImage picture = s.win.w.grab().toImage();
  ASSERT_TRUE(picture.save(QStringLiteral(TAMREL_SCREENSHOT_DIR "/tamrel-status-line.png")));
  EXPECT_TRUE(s.win.get<QLabel>("StatusLine")->isVisible());
}

}  // namespace
}  // namespace tamrel::test
