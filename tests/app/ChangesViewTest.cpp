// The view of the changes before a save: after a replacement and an SQL edit it lists exactly
// the lines the save then writes; with nothing edited it says so; and its pictures.
#include <QDir>
#include <QGroupBox>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <map>

#include "FrmChanges.h"
#include "QtPlatform.h"
#include "WindowFixture.h"
#include "text/Lines.h"

namespace tamrel::test {
namespace {

using gui::FrmChanges;

// The sample opened in the shown window, and the press of "Изменения…".
struct ChangesSample : OpenedSample {
  // The press of "Изменения…" and the dialog it opens.
  FrmChanges* showChanges() {
    win.click("CmdShowChanges");
    win.settle();
    auto* dialog = win.w.findChild<FrmChanges*>(QStringLiteral("FrmChanges"));
    EXPECT_NE(dialog, nullptr);
    if (dialog) {
      EXPECT_TRUE(dialog->isVisible());
    }
    return dialog;
  }
};

// Line number (from 0) to the old and new text, as the project's code page decodes them.
using Lines = std::map<int, std::pair<QString, QString>>;

// The dialog's rows whose line the save changes; the unchanged line beside a changed one of
// the same SQL object is left out.
Lines rowsOf(FrmChanges& dialog) {
  auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("ChangesList"));
  EXPECT_NE(list, nullptr);
  Lines rows;
  for (int r = 0; list && r < list->rowCount(); ++r) {
    const int line = list->item(r, FrmChanges::LineColumn)->data(FrmChanges::kLineRole).toInt();
    EXPECT_EQ(list->item(r, FrmChanges::LineColumn)->text().toInt(), line + 1) << "the user counts from 1";
    const QString before = list->item(r, FrmChanges::OldColumn)->data(FrmChanges::kLineRole).toString();
    const QString after = list->item(r, FrmChanges::NewColumn)->data(FrmChanges::kLineRole).toString();
    if (before != after) rows[line] = {before, after};
  }
  return rows;
}

Lines linesDiffering(const std::string& before, const std::string& after, const CodePage& codePage) {
  std::vector<std::string_view> a, b;
  for (auto [text, into] : {std::pair{std::string_view(before), &a}, std::pair{std::string_view(after), &b}}) {
    LineReader reader(text);
    std::string_view line;
    while (reader.next(line)) into->push_back(line);
  }
  EXPECT_EQ(a.size(), b.size());
  Lines differing;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i])
      differing[static_cast<int>(i)] = {gui::decoded(std::string(a[i]), codePage),
                                        gui::decoded(std::string(b[i]), codePage)};
  return differing;
}

QString summaryOf(FrmChanges& dialog) { return dialog.findChild<QLabel*>(QStringLiteral("ChangesSummary"))->text(); }

TEST(WindowChanges, ListExactlyTheLinesTheSaveThenWrites) {
  ChangesSample s;
  FrmChanges* unedited = s.showChanges();
  ASSERT_NE(unedited, nullptr);
  // Unedited, a save still writes the backslashes of the sample's one such path as slashes.
  EXPECT_EQ(summaryOf(*unedited), q("Сохранение изменит путей: 1, объектов SQL: 0."));
  EXPECT_EQ(rowsOf(*unedited), (Lines{{22, {q("\tPath:\t\"data\\roads.dbf\""), q("\tPath:\t\"data/roads.dbf\"")}}}));
  unedited->close();
  s.win.settle();

  // A replacement of a directory, and an SQL cell typed into its editor.
  auto* tree = s.win.get<QTreeView>("TreeView1");
  tree->setCurrentIndex(nodeNamed(tree, "images/"));
  s.win.get<QLineEdit>("TxtNewPath")->setText(q("сканы/"));
  s.win.click("CmdChangePath");
  s.win.get<QTabWidget>("SSTab1")->setCurrentIndex(1);
  auto* grid = s.win.get<QTableView>("MSFlexGrid1");
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(1, 4));
  QTest::keyClick(grid, Qt::Key_F2);
  auto* editor = s.win.get<QLineEdit>("TxtEditCell");
  ASSERT_TRUE(editor->isVisible());
  editor->setText(q("город = 'Омск'"));
  s.win.settle();

  // The cell still being edited is a change too: the press keeps it first.
  FrmChanges* dialog = s.showChanges();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(editor->isVisible());
  const Workspace& ws = s.win.w.workspace();
  const ProjectChanges changes = s.win.w.workspace().pendingChanges();
  ASSERT_GE(changes.paths.size(), 1u);
  ASSERT_EQ(changes.sqlObjects.size(), 1u);
  EXPECT_EQ(summaryOf(*dialog), q("Сохранение изменит путей: %1, объектов SQL: 1.").arg(changes.paths.size()));
  const Lines listed = rowsOf(*dialog);
  EXPECT_TRUE(s.win.prompter.asked.empty()) << "the view asks nothing";
  EXPECT_EQ(s.dir.read("sample.apr"), s.original) << "and writes nothing";
  bool cyrillicShown = false;
  for (const auto& [line, texts] : listed) cyrillicShown = cyrillicShown || texts.second.contains(q("сканы/"));
  EXPECT_TRUE(cyrillicShown) << "decoded in the project's code page";

  QDir().mkpath(QStringLiteral(TAMREL_SCREENSHOT_DIR));
  EXPECT_TRUE(dialog->grab().save(QStringLiteral(TAMREL_SCREENSHOT_DIR "/changes-view.png")));
  EXPECT_TRUE(s.win.get<QGroupBox>("Frame2")->grab().save(QStringLiteral(TAMREL_SCREENSHOT_DIR "/bottom-frame.png")));
  dialog->close();
  s.win.settle();

  s.win.prompter.answers = {Answer::Yes};
  s.win.click("CmdSave");
  ASSERT_EQ(ws.lastSave, SaveOutcome::Written);
  EXPECT_EQ(listed, linesDiffering(s.original, s.dir.read("sample.apr"), ws.codePage()));

  FrmChanges* after = s.showChanges();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(summaryOf(*after), q("Сохранение ничего не изменит в файле проекта.")) << "the save wrote everything";
  EXPECT_TRUE(rowsOf(*after).empty());
  EXPECT_FALSE(after->findChild<QTableWidget*>(QStringLiteral("ChangesList"))->isVisible());
}

TEST(WindowChanges, TheButtonKeepsEveryControlOfTheFrameInPlace) {
  ChangesSample s;
  auto* button = s.win.get<QPushButton>("CmdShowChanges");
  EXPECT_EQ(button->text(), q("Изменения…"));
  EXPECT_EQ(button->parentWidget(), s.win.get<QGroupBox>("Frame2"));
  const QRect export1 = s.win.get<QPushButton>("CmdExport_1")->geometry();
  for (const char* name : {"CmdExport_1", "ProgressBar1", "CmdExit", "StatusLine"}) {
    QWidget* other = s.win.w.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(other, nullptr) << name;
    EXPECT_FALSE(button->geometry().intersects(other->geometry())) << name;
  }
  EXPECT_GT(button->geometry().left(), export1.right());
  // The design places of the frame's own controls, in twips, are what they always were.
  const std::pair<const char*, gui::TwipRect> designed[] = {
      {"CmdOpenProj", {120, 240, 495, 495}},   {"CmdSave", {720, 240, 495, 495}},
      {"CmdSaveAs", {1440, 240, 495, 495}},    {"CmdExport_0", {2160, 240, 492, 492}},
      {"CmdExport_1", {2760, 240, 492, 492}},  {"ProgressBar1", {4440, 600, 3255, 135}},
      {"CmdExit", {7920, 240, 495, 495}}};
  for (const auto& [name, place] : designed) {
    const gui::TwipRect r = s.win.w.place(s.win.w.findChild<QWidget*>(QString::fromLatin1(name)));
    EXPECT_EQ(std::tie(r.left, r.top, r.width, r.height), std::tie(place.left, place.top, place.width, place.height))
        << name;
  }
}

}  // namespace
}  // namespace tamrel::test
