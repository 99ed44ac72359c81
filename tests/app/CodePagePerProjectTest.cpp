// SPDX-License-Identifier: GPL-3.0-or-later
// The code page chosen for one project holds for that project only: a Russian project opened
// after a German one is read in Windows-1251 again, the German one comes back in its own,
// "--codepage" holds for every project of the run, and the menu says why it waits while
// there are unsaved changes.
#include <QMenu>
#include <QSettings>

#include <filesystem>
#include <fstream>

#include "CodePageChoice.h"
#include "QtPlatform.h"
#include "WindowFixture.h"

namespace tamrel::test {
namespace {

// A German project (Windows-1252 "Straße") and a Russian one (Windows-1251 "города"), each
// with its data file on disk.
struct Projects {
  TempDir dir;
  QString german, russian;
  Projects() {
    const std::string base = dir.dir();
    // The test directory's writer names files in Windows-1251: the German name is made here.
    std::filesystem::create_directory(dir.path() / "Straße");
    std::ofstream(dir.path() / "Straße" / "roads.shp") << "x";
    dir.write("\xE3\xEE\xF0\xEE\xE4\xE0/roads.shp", "x");
    german = QString::fromStdString(dir.write("de.apr", "(FN.1\r\n\tPath:\t\"" + base + "Stra\xDF" "e/roads.shp\"\r\n)\r\n"));
    russian = QString::fromStdString(
        dir.write("ru.apr", "(FN.1\r\n\tPath:\t\"" + base + "\xE3\xEE\xF0\xEE\xE4\xE0/roads.shp\"\r\n)\r\n"));
    QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).remove(QStringLiteral("projectCodePages"));
  }
  ~Projects() { QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).remove(QStringLiteral("projectCodePages")); }
  QString shown(const char* utf8Dir) const { return QString::fromStdString(dir.path().string()) + "/" + q(utf8Dir) + "/"; }
};

// The root's context menu, opened as the right mouse button opens it.
QMenu* codePageMenu(Window& win) {
  auto* tree = win.get<QTreeView>("TreeView1");
  emit tree->customContextMenuRequested(tree->visualRect(tree->model()->index(0, 0)).center());
  return win.w.findChild<QMenu*>(QStringLiteral("CodePageMenu"));
}

void choose(Window& win, int number) {
  QMenu* menu = codePageMenu(win);
  ASSERT_NE(menu, nullptr);
  auto* action = menu->findChild<QAction*>(QStringLiteral("CodePage%1").arg(number));
  ASSERT_NE(action, nullptr);
  action->trigger();
  menu->close();
  delete menu;
  win.settle();
}

// The window shown with a project open in it.
void openShown(Window& win, const QString& project) {
  win.w.show();
  win.w.load(project);
  win.settle();
}

bool shows(Window& win, const QString& dirText) {
  return nodeNamed(win.get<QTreeView>("TreeView1"), dirText.toUtf8().constData()).isValid();
}

TEST(WindowCodePagePerProject, AChoiceStaysWithItsProject) {
  Projects p;
  Window win;
  openShown(win, p.german);
  EXPECT_TRUE(shows(win, p.shown("StraЯe"))) << "Windows-1251 before any choice";
  choose(win, 1252);
  EXPECT_TRUE(shows(win, p.shown("Straße")));

  struct Step {
    const char* name;
    QString project;
    const CodePage* expected;
    const char* directory;
  };
  const Step steps[] = {
      {"the Russian project after it", p.russian, &kWindows1251, "города"},
      {"the German project again", p.german, &kWindows1252, "Straße"},
      {"and the Russian one once more", p.russian, &kWindows1251, "города"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    win.w.load(s.project);
    win.settle();
    EXPECT_EQ(&win.w.workspace().codePage(), s.expected);
    EXPECT_TRUE(shows(win, p.shown(s.directory)));
    EXPECT_EQ(win.w.workspace().tree.node(3).image, static_cast<int>(Image::shp)) << "the file is found";
  }
  EXPECT_TRUE(win.prompter.asked.empty());
  EXPECT_FALSE(QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).contains(QStringLiteral("codePage")))
      << "no code page for every project";

  // A project that cannot be opened leaves the open one in its own code page.
  win.w.load(p.german);
  ASSERT_EQ(&win.w.workspace().codePage(), &kWindows1252);
  win.w.load(p.russian + "-gone.apr");
  EXPECT_EQ(&win.w.workspace().codePage(), &kWindows1252);
  EXPECT_TRUE(shows(win, p.shown("Straße")));
  win.prompter.asked.clear();

  // Through the open button too: the dialog's project is read again in its own code page.
  win.dialog.choices.push_back(p.german.toStdString());
  win.click("CmdOpenProj");
  win.settle();
  EXPECT_EQ(&win.w.workspace().codePage(), &kWindows1252);
  EXPECT_TRUE(shows(win, p.shown("Straße")));

  // A new window: each project in its own.
  Window next;
  next.w.load(p.russian);
  EXPECT_EQ(&next.w.workspace().codePage(), &kWindows1251);
  next.w.load(p.german);
  EXPECT_EQ(&next.w.workspace().codePage(), &kWindows1252);
}

TEST(WindowCodePagePerProject, TheRunsOptionHoldsForEveryProject) {
  Projects p;
  gui::rememberProjectCodePage(p.german, kWindows1252);
  Window win;
  win.w.setRunCodePage(kWindows1250);
  for (const QString& project : {p.german, p.russian}) {
    win.w.load(project);
    EXPECT_EQ(&win.w.workspace().codePage(), &kWindows1250) << project.toStdString();
  }
  // A choice in the menu still reads the open project again in it.
  win.w.show();
  win.settle();
  choose(win, 1251);
  EXPECT_EQ(&win.w.workspace().codePage(), &kWindows1251);
  EXPECT_TRUE(shows(win, p.shown("города")));
}

TEST(WindowCodePagePerProject, TheMenuSaysWhyItWaitsForUnsavedChanges) {
  Projects p;
  Window win;
  openShown(win, p.russian);
  QMenu* menu = codePageMenu(win);
  ASSERT_NE(menu, nullptr);
  auto* pages = menu->findChild<QMenu*>(QStringLiteral("CodePageSubmenu"));
  ASSERT_NE(pages, nullptr);
  EXPECT_TRUE(pages->isEnabled());
  EXPECT_EQ(pages->menuAction()->text(), q("Кодовая страница проекта"));
  delete menu;

  Workspace& ws = win.w.workspace();
  presentation::MainForm& form = win.w.form();
  form.nodeClick(2);
  form.controls().TxtNewPath = "/elsewhere/";
  form.changePath();
  ASSERT_TRUE(ws.modified());
  menu = codePageMenu(win);
  ASSERT_NE(menu, nullptr);
  pages = menu->findChild<QMenu*>(QStringLiteral("CodePageSubmenu"));
  ASSERT_NE(pages, nullptr);
  EXPECT_FALSE(pages->isEnabled());
  EXPECT_TRUE(pages->menuAction()->text().contains(q("сначала сохраните изменения")));
  EXPECT_TRUE(pages->menuAction()->toolTip().contains(q("открывает проект заново")));
  delete menu;
}

}  // namespace
}  // namespace tamrel
