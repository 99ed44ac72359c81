// SPDX-License-Identifier: GPL-3.0-or-later
// The window after undoing past a save: the save button, "Изменения…" and Save As all write
// (or list) what the tree shows; and a replacement that changes no text leaves the title's
// mark and the undo keys alone while the status line says it changed nothing.
#include <QTableWidget>
#include <QTest>

#include <filesystem>

#include "FrmChanges.h"
#include "WindowFixture.h"

namespace tamrel::test {
namespace {

// The sample copied into a temporary directory and opened in the shown, active window.
struct Sample {
  TempDir dir;
  Window win;
  Sample() {
    win.w.show();
    win.w.load(copyOfSample(dir));
    win.settle();
    QApplication::setActiveWindow(&win.w);
  }
  void replace(const char* node, const char* oldPath, const char* newPath) {
    auto* tree = win.get<QTreeView>("TreeView1");
    tree->setCurrentIndex(nodeNamed(tree, node));
    win.settle();
    if (oldPath) win.get<QLineEdit>("TxtOldPath")->setText(q(oldPath));
    win.get<QLineEdit>("TxtNewPath")->setText(q(newPath));
    win.click("CmdChangePath");
    win.settle();
  }
  void save() {
    win.prompter.answers = {Answer::Yes};
    win.click("CmdSave");
    win.settle();
  }
  void undo() {
    QApplication::setActiveWindow(&win.w);
    QTest::keyClick(&win.w, Qt::Key_Z, Qt::ControlModifier);
    win.settle();
  }
  std::size_t count(const std::string& text, const char* name = "sample.apr") {
    const std::string bytes = dir.read(name);
    std::size_t n = 0;
    for (std::size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) ++n;
    return n;
  }
  bool marked() { return win.w.windowTitle().startsWith(QStringLiteral("sample.apr*")); }
  // The changed rows that "Изменения…" lists.
  int listedChanges() {
    win.click("CmdShowChanges");
    win.settle();
    auto* dialog = win.w.findChild<gui::FrmChanges*>(QStringLiteral("FrmChanges"));
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return -1;
    auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("ChangesList"));
    const int rows = list->isVisible() ? list->rowCount() : 0;
    dialog->close();
    delete dialog;
    win.settle();
    return rows;
  }
};

TEST(WindowUndoPastSave, SaveChangesViewAndSaveAsWriteWhatTheTreeShows) {
  Sample s;
  s.replace("data/", nullptr, "gis/");
  s.save();
  ASSERT_EQ(s.count("\"gis/"), 7u);
  ASSERT_EQ(s.count("\"data/"), 0u);
  s.undo();
  EXPECT_TRUE(nodeNamed(s.win.get<QTreeView>("TreeView1"), "data/").isValid());
  EXPECT_TRUE(s.marked()) << "the file holds the replacement, the tree does not";
  EXPECT_EQ(s.listedChanges(), 7) << "the seven Path: lines the undo puts back";

  // Save As to another file writes the undone table, and that file becomes the project.
  s.win.dialog.choices.push_back((s.dir.path() / "copy.apr").string());
  s.win.click("CmdSaveAs");
  s.win.settle();
  EXPECT_EQ(s.count("\"gis/", "copy.apr"), 0u);
  EXPECT_EQ(s.count("\"data/", "copy.apr"), 7u);
  EXPECT_EQ(s.count("\"gis/"), 7u) << "the old project file keeps what it held";

  // Back in sample.apr: the save itself writes the undo, and is then up to date.
  s.win.w.load(QString::fromStdString((s.dir.path() / "sample.apr").string()));
  s.win.settle();
  s.replace("gis/", nullptr, "net/");
  s.save();
  ASSERT_EQ(s.count("\"net/"), 7u);
  s.undo();
  EXPECT_TRUE(s.marked());
  s.save();
  EXPECT_EQ(s.count("\"net/"), 0u);
  EXPECT_EQ(s.count("\"gis/"), 7u);
  EXPECT_FALSE(s.marked());
  EXPECT_EQ(s.listedChanges(), 0);
  for (const Asked& a : s.win.prompter.asked)
    EXPECT_NE(a.id, MessageId::ProjectUnchanged) << a.text;
}

TEST(WindowUndoPastSave, AReplacementThatMatchesNothingLeavesTitleAndUndoAlone) {
  struct Case {
    const char* name;
    const char* oldPath;
  };
  const Case cases[] = {{"a mistyped old path", "dtaa/"}, {"an empty old path", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sample s;
    s.replace("data/", c.oldPath, "gis/");
    EXPECT_FALSE(s.marked()) << s.win.w.windowTitle().toStdString();
    EXPECT_TRUE(s.win.label("StatusLine").startsWith(q("Изменено: 0,"))) << s.win.label("StatusLine").toStdString();
    EXPECT_TRUE(s.win.get<QLabel>("StatusLine")->isVisible());
    // No step to undo: Ctrl+Z leaves the project as it is and says nothing of an undone replacement.
    s.undo();
    EXPECT_FALSE(s.win.label("StatusLine").contains(q("отменена")));
    EXPECT_FALSE(s.marked());
  }
}

}  // namespace
}  // namespace tamrel
