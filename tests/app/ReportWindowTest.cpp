// "Отчёт…": after a replacement the window writes the report of the open project's changes to
// the file the dialog names, decoded and escaped; a cancelled dialog writes nothing, the
// project's dialog keeps its settings, and the button covers no control of the frame. And the
// setting "shares": "Заменить" then replaces a drive's and its share's spelling together.
#include <QGroupBox>
#include <QSettings>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "WindowFixture.h"
#include "text/CodePage.h"

namespace tamrel::test {
namespace {

// The replacement is made but never saved, then the report button is clicked three times, each
// click with its own scripted answer: cancel, an HTML name, and the project's own name. The order
// matters, because the HTML read after the second click is what the third click's file is compared
// with.
TEST(WindowReport, WritesTheOpenProjectsChangesToTheChosenFile) {
  OpenedSample s;
  auto* tree = s.win.get<QTreeView>("TreeView1");
  tree->setCurrentIndex(nodeNamed(tree, "images/"));
  // The name mixes Cyrillic with the three characters HTML reserves, so one row shows both the
  // decoding and the escaping: <&> has to arrive as &lt;&amp;&gt;.
  s.win.get<QLineEdit>("TxtNewPath")->setText(q("сканы <&>/"));
  s.win.click("CmdChangePath");
  s.win.settle();
  // A copy taken before the first report, since the report goes through the same dialog object as
  // the project.
  const FileDialogSettings before = s.win.dialog.settings;

  s.win.dialog.choices = {std::nullopt};
  s.win.click("CmdReport");
  EXPECT_FALSE(s.dir.exists("sample.html")) << "cancelled: nothing written";
  // This has to be an ASSERT, because the next line indexes the first element.
  ASSERT_EQ(s.win.dialog.shown.size(), 1u);
  EXPECT_EQ(s.win.dialog.shown[0].fileName, s.dir.dir() + "sample.html") << "the project's name proposed";

  s.win.dialog.choices = {s.dir.dir() + "sample.html"};
  s.win.click("CmdReport");
  s.win.settle();
  const std::string html = s.dir.read("sample.html");
  EXPECT_NE(html.find("<td class=\"path\">images/scan.tif</td><td class=\"path\">сканы &lt;&amp;&gt;/scan.tif</td>"
                      "<td>данные (tif)</td><td class=\"missing\">нет</td>"),
            std::string::npos)
      << html;
  // An unchanged entry listed by mistake would have images/ in its new-path cell too, and this
  // text would find it.
  EXPECT_EQ(html.find("scan.tif</td><td class=\"path\">images/"), std::string::npos) << "only what changed";
  EXPECT_NE(html.find("<td>не сохранён</td>"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(s.dir.read("sample.apr"), s.original) << "the report writes no project";
  EXPECT_TRUE(s.win.prompter.asked.empty());
  EXPECT_EQ(s.win.dialog.settings.filter, before.filter) << "the project's dialog keeps its filter";
  // What the dialog was shown with is the report's own filter, in Windows-1251 bytes, while the
  // settings checked one line above stay the project's.
  EXPECT_EQ(s.win.dialog.shown.back().filter, cp1251::ru("Отчёт HTML *.html|*.html|Все файлы *.*|*.*"));

  // The project chosen as the report's file stays the project.
  s.win.dialog.choices = {s.dir.dir() + "sample.apr"};
  s.win.click("CmdReport");
  s.win.settle();
  EXPECT_EQ(s.dir.read("sample.apr"), s.original);
  // Answering sample.apr gives sample.apr.html. Nothing changed between the two reports, so the
  // content must be equal byte for byte.
  EXPECT_EQ(s.dir.read("sample.apr.html"), html);
}

TEST(WindowReport, TheButtonStandsBesideFindFilesAndCoversNothing) {
  OpenedSample s;
  auto* button = s.win.get<QPushButton>("CmdReport");
  EXPECT_EQ(button->text(), q("Отчёт…"));
  EXPECT_EQ(button->parentWidget(), s.win.get<QGroupBox>("Frame1"));
  // QRect's right() is left + width - 1, so a neighbour at left 10 with width 20 ends at 29 and a
  // button starting at 30 passes.
  EXPECT_GT(button->geometry().left(), s.win.get<QPushButton>("CmdFindFiles")->geometry().right());
  EXPECT_LE(button->geometry().right(), s.win.get<QGroupBox>("Frame1")->contentsRect().right());
  for (const char* name : {"CmdChangePath", "CmdFindFiles", "ChkOverwrite", "ChkCopyFile", "TxtNewPath"}) {
    // Looked up as plain QWidget because the names cover buttons, check boxes and a line edit.
    QWidget* other = s.win.w.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(other, nullptr) << name;
    EXPECT_FALSE(button->geometry().intersects(other->geometry())) << name;
  }
}

}  // namespace
}  // namespace tamrel::test

namespace tamrel::test {
namespace {

// The setting "shares" of this test, removed when it ends.
struct RememberedShares {
  // Declared ahead of the window in the test, so the value is stored before the window is built
  // and removed only after the window is gone.
  explicit RememberedShares(const QStringList& shares) {
    QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).setValue(QStringLiteral("shares"), shares);
  }
  ~RememberedShares() { QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).remove(QStringLiteral("shares")); }
};

// Input and expected text are built by the same helper, so the whole file is compared, tabs and
// CRLF included.
std::string line(const std::string& path) { return "\tPath:\t\"" + path + "\"\r\n"; }

TEST(WindowShares, ReplaceChangesBothSpellingsOnlyWithTheSetting) {
  struct Case {
    QStringList shares;
    std::string expected;
  };
  // With Z: standing for \\srv\gis, the second line means Z:/old/b.shp and follows the replacement
  // to y:/new/b.shp. Without the setting only its slashes change. The third line stays in both
  // cases, because z:/older/ does not begin with z:/old/.
  const std::vector<Case> cases = {
      {{}, line("y:/new/a.shp") + line("//srv/gis/old/b.shp") + line("z:/older/c.shp")},
      {{q("Z:=\\\\srv\\gis")}, line("y:/new/a.shp") + line("y:/new/b.shp") + line("z:/older/c.shp")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shares.join(QStringLiteral(",")).toStdString());
    const RememberedShares remembered(c.shares);
    TempDir dir;
    dir.write("p.apr", line("Z:/old/a.shp") + line("\\\\srv\\gis\\old\\b.shp") + line("z:/older/c.shp"));
    Window win;
    win.w.show();
    win.w.load(QString::fromStdString((dir.path() / "p.apr").string()));
    win.settle();
    auto* tree = win.get<QTreeView>("TreeView1");
    tree->setCurrentIndex(nodeNamed(tree, "Z:/old/"));
    win.get<QLineEdit>("TxtNewPath")->setText(q("y:/new/"));
    win.click("CmdChangePath");
    // Queued before the click, because the file is read straight after it.
    win.prompter.answers = {Answer::Yes};
    win.click("CmdSave");
    EXPECT_EQ(dir.read("p.apr"), c.expected);
  }
}

}  // namespace
}  // namespace tamrel::test
