// The dialogs of the main window in a project's own code page: the directory chooser behind
// "..." and the search behind "Найти файлы…" read, show and return names in the code page the
// project was opened in, here a Western (Windows-1252) and a Central European (Windows-1250)
// one, whose letters are other letters, or none, in Windows-1251.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <fstream>

#include "FrmChDir.h"
#include "FrmFindFiles.h"
#include "WindowFixture.h"

namespace tamrel::test {
namespace {

struct ForeignProject {
  const char* what;
  const CodePage* codePage;
  const char* name;  // a directory name (UTF-8) whose letters the code page has
};

const ForeignProject kProjects[] = {
    {"Windows-1252", &kWindows1252, "Straße"},
    {"Windows-1250", &kWindows1250, "Łódź"},
};

// The main window with its own directory chooser, the one a user gets.
struct OwnChooserWindow {
  ScriptedPrompter prompter;
  ScriptedFileDialog dialog;
  gui::FrmTamrel w{gui::Injected{&prompter, &dialog, nullptr, 0}};
  void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
};

// A file made under its UTF-8 name (TempDir::write takes Windows-1251 names).
void touch(const std::string& utf8Path) {
  std::filesystem::create_directories(std::filesystem::path(utf8Path).parent_path());
  std::ofstream(utf8Path, std::ios::binary) << "x";
}

std::string in(const CodePage& codePage, const std::string& utf8) {
  const auto bytes = codePage.fromUtf8(utf8);
  EXPECT_TRUE(bytes) << utf8;
  return bytes.value_or(std::string());
}

TEST(WindowForeignCodePage, TheChooserOpensOnAndReturnsTheDirectoryInTheProjectsCodePage) {
  for (const ForeignProject& p : kProjects) {
    SCOPED_TRACE(p.what);
    TempDir dir;
    const std::string old = dir.dir() + p.name + "/";
    const std::string target = dir.dir() + p.name + "-neu";
    touch(old + "a.shp");
    std::filesystem::create_directories(target);
    const std::string project = dir.write("p.apr", projectWithPaths({in(*p.codePage, old + "a.shp")}));

    OwnChooserWindow win;
    win.w.setRunCodePage(*p.codePage);
    win.w.load(QString::fromStdString(project));
    win.w.show();
    win.settle();
    auto* tree = win.w.findChild<QTreeView*>("TreeView1");
    const QModelIndex node = nodeNamed(tree, old.c_str());
    ASSERT_TRUE(node.isValid()) << old;
    tree->setCurrentIndex(node);
    auto* box = win.w.findChild<QLineEdit*>("TxtNewPath");
    box->setText(QString::fromStdString(target));

    std::string shown;
    QTimer::singleShot(0, &win.w, [&] {
      auto* chooser = qobject_cast<gui::FrmChDir*>(QApplication::activeModalWidget());
      ASSERT_NE(chooser, nullptr) << "the chooser is not open";
      auto* view = chooser->findChild<QTreeView*>("Dir1");
      auto* model = qobject_cast<QFileSystemModel*>(view->model());
      shown = QDir::cleanPath(model->filePath(view->currentIndex())).toStdString();
      chooser->findChild<QPushButton*>("CmdOpenExit_0")->click();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &win.w, [] {
      if (auto* modal = QApplication::activeModalWidget()) modal->close();
    });
    guard.start(20000);
    win.w.findChild<QPushButton*>("CmdChNewPath")->click();
    guard.stop();
    win.settle();

    EXPECT_EQ(shown, target) << "the preset opens the directory it names";
    EXPECT_EQ(box->text(), QString::fromStdString(target + "/"));
    EXPECT_TRUE(win.prompter.asked.empty());
  }
}

// The project opened in the code page, "Найти файлы…" open on it and the folder (UTF-8) added.
gui::FrmFindFiles* openFindFiles(Window& win, const CodePage& codePage, const std::string& project,
                                 const std::string& folder) {
  win.w.setRunCodePage(codePage);
  win.w.load(QString::fromStdString(project));
  win.w.show();
  win.settle();
  win.click("CmdFindFiles");
  win.settle();
  auto* dialog = win.w.findChild<gui::FrmFindFiles*>();
  if (!dialog) return nullptr;
  dialog->chooseFolder = [folder] { return QString::fromStdString(folder); };
  dialog->findChild<QPushButton*>("CmdAddFolder")->click();
  return dialog;
}

TEST(WindowForeignCodePage, FindFilesSearchesShowsAndAppliesInTheProjectsCodePage) {
  for (const ForeignProject& p : kProjects) {
    SCOPED_TRACE(p.what);
    QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).remove(QStringLiteral("findFolders"));
    TempDir dir;
    const std::string gone = std::string("/gone/") + p.name + "/";
    const std::string found = dir.dir() + "disk/" + p.name + "/";
    touch(found + "roads.shp");
    const std::string project = dir.write("p.apr", projectWithPaths({in(*p.codePage, gone + "roads.shp")}));

    Window win;
    auto* dialog = openFindFiles(win, *p.codePage, project, dir.dir() + "disk/");
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>("CmdSearch")->click();
    QElapsedTimer t;
    t.start();
    while (dialog->searching() && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(dialog->searching());

    auto* table = dialog->findChild<QTableWidget*>("TblProposals");
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), QString::fromStdString(gone));
    EXPECT_EQ(table->item(0, 1)->text(), QString::fromStdString(found));
    EXPECT_EQ(table->item(0, 0)->checkState(), Qt::Checked);
    dialog->findChild<QPushButton*>("CmdApply")->click();
    win.settle();
    EXPECT_EQ(sortedPaths(win.w.workspace()), std::vector<std::string>{in(*p.codePage, found + "roads.shp")});
    EXPECT_TRUE(win.prompter.asked.empty());
  }
}

// A folder whose name the project's code page cannot hold is refused, and the message names
// that code page.
TEST(WindowForeignCodePage, FindFilesRefusesAFolderOutsideTheProjectsCodePageByItsName) {
  QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).remove(QStringLiteral("findFolders"));
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "Карты");
  const std::string project = dir.write("p.apr", projectWithPaths({"/gone/a/roads.shp"}));
  Window win;
  auto* dialog = openFindFiles(win, kWindows1252, project, dir.dir() + "Карты");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QListWidget*>("LstFolders")->count(), 0);
  const QString status = dialog->findChild<QLabel*>("LblStatus")->text();
  EXPECT_TRUE(status.contains(q("Windows-1252"))) << status.toStdString();
  dialog->findChild<QPushButton*>("CmdClose")->click();
}

}  // namespace
}  // namespace tamrel::test
