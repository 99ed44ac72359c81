// SPDX-License-Identifier: GPL-3.0-or-later
// The status line fits its place in the bottom frame at the design size, in Russian and in
// English: after a whole-project replacement of 32,767 paths, and with the largest counts every
// other event can show. The text is laid out in the label's own font and width and measured
// against its frame.
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QTextDocument>

#include <filesystem>
#include <fstream>

#include "StatusLine.h"
#include "WindowFixture.h"
#include "WindowTexts.h"

namespace tamrel::test {
namespace {

struct InLanguage {
  explicit InLanguage(Language l) { gui::setWindowLanguage(l); }
  ~InLanguage() { gui::setWindowLanguage(Language::Russian); }
};

// 32,767 Path: lines in 300 directories, none of whose files exist.
std::string writeBigProject(const TempDir& dir) {
  std::string text;
  text.reserve(32767 * 48);
  for (int i = 0; i < 32767; ++i)
    text += "(FN." + std::to_string(i + 1) + ")\r\n\tPath:\t\"c:/archive/d" + std::to_string(i % 300) + "/f" +
            std::to_string(i) + ".shp\"\r\n)\r\n";
  const std::string name = (dir.path() / "big.apr").string();
  std::ofstream(name, std::ios::binary) << text;
  return name;
}

// How far the label's text reaches past its frame, in pixels: down and to the right.
struct Overflow {
  int down = 0, right = 0;
};
Overflow overflowOf(const QLabel& label) {
  QTextDocument doc;
  doc.setDocumentMargin(0);
  doc.setDefaultFont(label.font());
  doc.setHtml(label.text());
  const QRect room = label.contentsRect();
  doc.setTextWidth(room.width());
  const int height = static_cast<int>(std::ceil(doc.size().height()));
  return {std::max({0, height - room.height(), label.heightForWidth(label.width()) - label.height()}),
          std::max(0, static_cast<int>(std::ceil(doc.idealWidth())) - room.width())};
}

TEST(WindowStatusLineFit, TheLongestTextsFitTheFrameInBothLanguages) {
  TempDir dir;
  const std::string big = writeBigProject(dir);
  QDir().mkpath(QStringLiteral(TAMREL_SCREENSHOT_DIR));
  for (const Language language : {Language::Russian, Language::English}) {
    SCOPED_TRACE(language == Language::Russian ? "Russian" : "English");
    InLanguage in(language);
    Window win(96);
    win.w.show();
    win.w.load(QString::fromStdString(big));
    win.settle();
    Workspace& ws = win.w.workspace();
    ASSERT_EQ(ws.paths.size(), 32767u);
    auto* tree = win.get<QTreeView>("TreeView1");
    tree->setCurrentIndex(nodeNamed(tree, "c:/archive/d0/"));
    win.settle();
    win.get<QCheckBox>("ChkAllProj")->setChecked(true);
    win.get<QLineEdit>("TxtOldPath")->setText(q("c:/archive/"));
    win.get<QLineEdit>("TxtNewPath")->setText(q("c:/moved/"));
    win.click("CmdChangePath");
    win.settle();
    ASSERT_EQ(ws.lastReport.changedEntries, 32767);
    ASSERT_EQ(ws.lastReport.missingAtNewPlace, 32767);
    auto* line = win.get<QLabel>("StatusLine");
    ASSERT_TRUE(line->isVisible());
    EXPECT_TRUE(line->text().contains(QStringLiteral("32767")));
    const Overflow after = overflowOf(*line);
    EXPECT_EQ(after.down, 0) << line->text().toStdString();
    EXPECT_EQ(after.right, 0) << line->text().toStdString();
    const QString suffix = language == Language::Russian ? QStringLiteral("ru") : QStringLiteral("en");
    EXPECT_TRUE(win.get<QGroupBox>("Frame2")->grab().save(QStringLiteral(TAMREL_SCREENSHOT_DIR "/status-line-32767-") +
                                                          suffix + QStringLiteral(".png")));

    // The largest counts of the other events, in the same label: a whole project's families
    // copied, some not, and the undo and redo of such a copy.
    struct Case {
      const char* name;
      HistoryEvent event;
      CommandReport report;
      int copiedByStep;
    };
    const Case cases[] = {
        {"copied and not copied", HistoryEvent::Recorded, {32767, 0, 999999, 999999, 32767}, 999999},
        {"undone after copying", HistoryEvent::Undone, {}, 999999},
        {"redone after copying", HistoryEvent::Redone, {}, 999999},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      History history;
      history.reset(ws.paths, ws.grid);
      PathTable changed = ws.paths;
      changed[0].path = "x";
      history.record({CommandKind::Replace, c.copiedByStep}, changed, ws.grid);
      if (c.event == HistoryEvent::Undone || c.event == HistoryEvent::Redone) history.undo();
      if (c.event == HistoryEvent::Redone) history.redo();
      ASSERT_EQ(history.lastEvent(), c.event);
      line->setText(gui::statusLineText(history, c.report).text);
      ASSERT_FALSE(line->text().isEmpty());
      const Overflow o = overflowOf(*line);
      EXPECT_EQ(o.down, 0) << line->text().toStdString();
      EXPECT_EQ(o.right, 0) << line->text().toStdString();
    }
  }
}

}  // namespace
}  // namespace tamrel::test
