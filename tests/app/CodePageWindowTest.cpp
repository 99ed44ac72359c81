// SPDX-License-Identifier: GPL-3.0-or-later
// The window's code page: a real German project shown and looked up in Windows-1252, chosen
// in the root's context menu (remembered for that project, the project reopened) or set for one run.
#include <QMenu>
#include <QSettings>

#include <fstream>
#include <sstream>

#include "CodePageChoice.h"
#include "QtPlatform.h"
#include "WindowFixture.h"
#include "text/PathText.h"

namespace tamrel {
namespace {

using test::q;
using test::TempDir;
using test::Window;

constexpr const char* kOldDir = "z:/home/adrian/av/av_gis30/arcview/projects/editor/";

// The real editor project with its editor directory moved to "<tmp>/Straße/" (Windows-1252
// bytes on its Path: lines), and that directory's data files on disk.
struct GermanProject {
  TempDir dir;
  std::string project;
  QString shownDir;  // the directory node's text as Windows-1252 shows it

  bool make() {
    std::filesystem::path source;
    for (const auto& p : test::realProjects())
      if (p.filename() == "aboehlen_editor_v4997ff0.apr") source = p;
    if (source.empty()) return false;
    std::ifstream in(source, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    const std::string newDir = dir.path().string() + "/Stra\xDF" "e/";
    std::string moved;
    for (std::size_t from = 0; from < text.size();) {
      std::size_t end = text.find('\n', from);
      end = end == std::string::npos ? text.size() : end + 1;
      const std::string line = text.substr(from, end - from);
      moved += isPathLine(line) ? StrTran(kOldDir, line, newDir, kWindows1252) : line;
      from = end;
    }
    project = (dir.path() / "p.apr").string();
    std::ofstream(project, std::ios::binary) << moved;
    std::filesystem::create_directory(dir.path() / "Straße");
    for (const char* f : {"point.shp", "point.dbf", "polygon.shp", "polygon.dbf"})
      std::ofstream(dir.path() / "Straße" / f) << "x";
    shownDir = QString::fromStdString(dir.path().string()) + q("/Straße/");
    return true;
  }
};

// The image of the file node under the directory node with that text.
int fileImage(Workspace& ws, const QString& dirText, const std::string& file, const CodePage& codePage) {
  for (int i = 1; i <= ws.tree.count(); ++i) {
    const TreeNode& n = ws.tree.node(i);
    if (n.key[0] == 'f' && n.text == file && gui::decoded(ws.tree.node(n.parent).text, codePage) == dirText)
      return n.image;
  }
  return 0;
}

struct ForgetCodePage {
  ~ForgetCodePage() {
    QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).remove(QStringLiteral("projectCodePages"));
  }
};

TEST(WindowCodePage, Windows1252ShowsAndFindsTheGermanDirectory) {
  GermanProject g;
  if (!g.make()) GTEST_SKIP() << "the real projects are not beside the checkout";
  ForgetCodePage forget;
  Window win;
  auto* tree = win.get<QTreeView>("TreeView1");
  // Without a setting: Windows-1251, as always; the byte reads "Я" and the files are missing.
  EXPECT_EQ(&win.w.workspace().codePage(), &kWindows1251);
  win.w.load(QString::fromStdString(g.project));
  const QString shown1251 = QString::fromStdString(g.dir.path().string()) + q("/StraЯe/");
  EXPECT_TRUE(test::nodeNamed(tree, shown1251.toUtf8().constData()).isValid());
  EXPECT_EQ(fileImage(win.w.workspace(), shown1251, "point.shp", kWindows1251), static_cast<int>(Image::nofile));

  // Chosen in the root's context menu: remembered, and the project opened again in it.
  win.w.show();
  win.settle();
  const QRect root = tree->visualRect(tree->model()->index(0, 0));
  emit tree->customContextMenuRequested(root.center());
  auto* menu = win.w.findChild<QMenu*>(QStringLiteral("CodePageMenu"));
  ASSERT_NE(menu, nullptr);
  auto* choice = menu->findChild<QAction*>(QStringLiteral("CodePage1252"));
  ASSERT_NE(choice, nullptr);
  EXPECT_FALSE(choice->isChecked());
  choice->trigger();
  menu->close();
  win.settle();
  EXPECT_EQ(&win.w.workspace().codePage(), &kWindows1252);
  EXPECT_EQ(gui::rememberedProjectCodePages().chosenFor(gui::projectCodePageKey(QString::fromStdString(g.project))),
            &kWindows1252);
  EXPECT_TRUE(test::nodeNamed(tree, g.shownDir.toUtf8().constData()).isValid());
  EXPECT_FALSE(test::nodeNamed(tree, shown1251.toUtf8().constData()).isValid());
  EXPECT_EQ(fileImage(win.w.workspace(), g.shownDir, "point.shp", kWindows1252), static_cast<int>(Image::shp));
  EXPECT_TRUE(win.prompter.asked.empty());
  QDir().mkpath(QStringLiteral(TAMREL_SCREENSHOT_DIR));
  EXPECT_TRUE(win.w.grab().save(QStringLiteral(TAMREL_SCREENSHOT_DIR "/tamrel-codepage-1252.png")));

  // A new window reads that project in the code page chosen for it.
  Window next;
  EXPECT_EQ(&next.w.workspace().codePage(), &kWindows1251);
  next.w.load(QString::fromStdString(g.project));
  EXPECT_EQ(&next.w.workspace().codePage(), &kWindows1252);
}

TEST(WindowCodePage, CommandLineOptionNamesACodePageForOneRun) {
  struct Case {
    const char* name;
    QStringList args;
    bool accepted;
    int number;  // 0: none named
    QStringList rest;
  };
  const Case cases[] = {
      {"none", {QStringLiteral("p.apr")}, true, 0, {QStringLiteral("p.apr")}},
      {"separate", {QStringLiteral("--codepage"), QStringLiteral("866"), QStringLiteral("p.apr")}, true, 866,
       {QStringLiteral("p.apr")}},
      {"joined", {QStringLiteral("a"), QStringLiteral("--codepage=1257"), QStringLiteral("b")}, true, 1257,
       {QStringLiteral("a"), QStringLiteral("b")}},
      {"unknown", {QStringLiteral("--codepage"), QStringLiteral("437")}, false, 0, {}},
      {"missing", {QStringLiteral("--codepage")}, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList args = c.args;
    const CodePage* chosen = nullptr;
    QString error;
    EXPECT_EQ(gui::takeCodePageArgument(args, chosen, error), c.accepted);
    if (!c.accepted) {
      EXPECT_TRUE(error.contains(q("кодов"))) << error.toStdString();
      continue;
    }
    EXPECT_EQ(chosen, c.number ? CodePage::byNumber(c.number) : nullptr);
    EXPECT_EQ(args, c.rest);
  }
}

}  // namespace
}  // namespace tamrel
