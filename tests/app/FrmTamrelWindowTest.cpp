// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a whole: resizing, About, Exit and closing, the SQL tab's editor and keys,
// and pictures of both tabs for people to look at.
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <cmath>
#include <map>

#include "CaptionFrame.h"
#include "WindowFixture.h"

namespace tamrel::test {
namespace {

// Drives the main window through its named widgets and checks what a user would meet: where
// controls land, which messages appear and how the SQL grid answers keys and buttons. The resizing
// tests share one pattern: placesOf records the controls listed here and the grid's column widths,
// the window changes size, and a second record is compared with the first or with expected shifts.
// Each size change is followed by settle(), so that Qt's pending events have run before anything
// is measured. A control missing from this list cannot be compared, because the lookup by name
// with at() would throw.
const char* const kPlaced[] = {"SSTab1",       "TreeView1",    "Frame1",        "TxtOldPath",  "TxtNewPath",
                               "CmdChNewPath", "ChkAllNames",  "ChkAllProj",    "ChkCopyFile", "ChkOverwrite",
                               "CmdChangePath", "CmdAbout",    "MSFlexGrid1",   "TxtEditCell", "Frame3",
                               "TxtOldSQL",    "TxtNewSQL",    "CmdReplaceSQL", "CmdSortSQL_0", "CmdSortSQL_1",
                               "CmdLoadSQL",   "Frame2",       "CmdOpenProj",   "CmdSave",     "CmdSaveAs",
                               "CmdExport_0",  "CmdExport_1",  "ProgressBar1",  "CmdExit"};

// A record of the layout in twips, so that expected shifts do not depend on the pixel size.
struct Places {
  std::map<std::string, gui::TwipRect> rects;
  std::vector<int> columns;
};

// The column widths come from the workspace's grid, not from the table view, so the view's width
// in pixels needs a check of its own, as the widening test makes for column 2.
Places placesOf(Window& win) {
  Places p;
  for (const char* name : kPlaced) p.rects[name] = win.w.place(win.get<QWidget>(name));
  for (int c = 0; c < win.w.workspace().grid.cols(); ++c) p.columns.push_back(win.w.workspace().grid.colWidth(c));
  return p;
}

// Rectangles must match exactly, while a column may be one twip off. The size check leaves the
// helper before a shorter list in b could be read past its end.
void expectSamePlaces(const Places& a, const Places& b) {
  for (const auto& [name, r] : a.rects) {
    const gui::TwipRect& s = b.rects.at(name);
    EXPECT_EQ(r.left, s.left) << name;
    EXPECT_EQ(r.top, s.top) << name;
    EXPECT_EQ(r.width, s.width) << name;
    EXPECT_EQ(r.height, s.height) << name;
  }
  ASSERT_EQ(a.columns.size(), b.columns.size());
  for (std::size_t c = 0; c < a.columns.size(); ++c) EXPECT_LE(std::abs(a.columns[c] - b.columns[c]), 1) << c;
}

// sendEvent delivers at once, so the widget has handled both events on return. They carry a key
// code but no text: enough for Return, Escape and the F keys, but no letter would be typed.
void keyClick(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

// Takes pixels, not twips.
void resizeTo(Window& win, int width, int height) {
  win.w.resize(width, height);
  win.settle();
}

// At 144 dots per inch a pixel is 10 twips, so 1000 twips are exactly 100 pixels.
TEST(WindowLayout, WideningByOneThousandTwips) {
  Window win(144);
  win.w.load(QString::fromStdString(samplePath()));
  win.w.show();
  win.settle();
  // Before any resize, the smallest and the last recorded width agree: 9180 twips, 918 pixels
  // here. Adding 100 pixels must therefore record 9180 + 100 * 10 = 10180.
  EXPECT_EQ(win.w.minWidth(), 9180);
  EXPECT_EQ(win.w.lastWidth(), 9180);
  const Places before = placesOf(win);
  resizeTo(win, win.w.width() + 100, win.w.height());
  ASSERT_EQ(win.w.lastWidth(), 10180);
  const Places after = placesOf(win);
  struct Change {
    const char* name;
    double dLeft, dWidth;
  };
  // Half of the 1000 twips goes to the tree and half to Frame1, so Frame1 both moves by 500 and
  // widens by 500. Controls with two zeros must not react to the width.
  const Change changes[] = {
      {"SSTab1", 0, 1000},     {"MSFlexGrid1", 0, 1000}, {"TreeView1", 0, 500},    {"Frame1", 500, 500},
      {"TxtOldPath", 0, 500},  {"TxtNewPath", 0, 500},   {"CmdChNewPath", 500, 0}, {"Frame2", 0, 1000},
      {"CmdExit", 1000, 0},    {"Frame3", 0, 1000},      {"CmdAbout", 1000, 0},    {"ChkAllProj", 0, 0},
      {"ChkAllNames", 0, 0},   {"CmdChangePath", 0, 0},  {"CmdSave", 0, 0},        {"ProgressBar1", 0, 0},
      {"CmdSortSQL_1", 0, 0},  {"TxtOldSQL", 0, 0},      {"CmdLoadSQL", 0, 0},     {"CmdOpenProj", 0, 0},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(after.rects.at(c.name).left, before.rects.at(c.name).left + c.dLeft);
    EXPECT_EQ(after.rects.at(c.name).width, before.rects.at(c.name).width + c.dWidth);
    EXPECT_EQ(after.rects.at(c.name).top, before.rects.at(c.name).top);
    EXPECT_EQ(after.rects.at(c.name).height, before.rects.at(c.name).height);
  }
  // The columns take 500 + 300 + 100 = 900 of the 1000 twips. Column 2 gets half of the widening,
  // a share the narrowing test below builds on.
  const int added[] = {0, 0, 500, 300, 100, 0};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(after.columns[c], before.columns[c] + added[c]) << "column " << c;
  // The widgets themselves follow, converted at the window's resolution.
  EXPECT_EQ(win.get<QWidget>("TreeView1")->width(), 507);
  // mapTo measures from the tab widget itself; x() would be relative to the frame's direct parent.
  QWidget* frame = win.get<QWidget>("Frame1");
  EXPECT_EQ(frame->mapTo(win.get<QWidget>("SSTab1"), QPoint(0, 0)).x(), 566);
  EXPECT_EQ(frame->width(), 436);
  // Dividing by 10.0 keeps the fraction: 2347 twips would be expected as 235 pixels, not cut to
  // 234.
  EXPECT_EQ(win.get<QTableView>("MSFlexGrid1")->columnWidth(2), std::lround(after.columns[2] / 10.0));

  // Taller: the frames below move down, the tall controls grow.
  resizeTo(win, win.w.width(), win.w.height() + 30);
  // The 30 added pixels are 300 twips at this resolution.
  const Places taller = placesOf(win);
  for (const char* name : {"SSTab1", "TreeView1", "Frame1", "MSFlexGrid1"})
    EXPECT_EQ(taller.rects.at(name).height, after.rects.at(name).height + 300) << name;
  for (const char* name : {"Frame2", "Frame3"}) EXPECT_EQ(taller.rects.at(name).top, after.rects.at(name).top + 300) << name;
  EXPECT_EQ(taller.rects.at("CmdExit").top, after.rects.at("CmdExit").top);
}

// At 96 dots per inch a pixel is 15 twips, so the request is 900 twips narrower and 600 lower than
// the first size. Both the pixel size and the recorded twips have to return, with no control left
// displaced.
TEST(WindowLayout, ShrinkingBelowTheFirstSizeSpringsBack) {
  Window win(96);
  win.w.show();
  win.settle();
  const QSize first = win.w.size();
  const Places before = placesOf(win);
  resizeTo(win, first.width() - 60, first.height() - 40);
  EXPECT_EQ(win.w.size(), first);
  EXPECT_EQ(win.w.lastWidth(), win.w.minWidth());
  EXPECT_EQ(win.w.lastHeight(), win.w.minHeight());
  expectSamePlaces(before, placesOf(win));
}

// Both round trips are compared with the same first record, so a small loss in one cannot hide in
// the next. On a screen no larger than the window, maximizing would add nothing and the second
// trip would prove nothing, hence the ASSERT_GT.
TEST(WindowLayout, MinimizingAndMaximizingGiveEveryControlBack) {
  Window win(96);
  win.w.load(QString::fromStdString(samplePath()));
  win.w.show();
  win.settle();
  const Places before = placesOf(win);
  win.w.showMinimized();
  win.settle();
  win.w.showNormal();
  win.settle();
  expectSamePlaces(before, placesOf(win));

  win.w.showMaximized();
  win.settle();
  ASSERT_GT(win.w.lastWidth(), win.w.minWidth()) << "the screen must be larger than the window";
  EXPECT_GT(placesOf(win).rects.at("SSTab1").width, before.rects.at("SSTab1").width);
  win.w.showNormal();
  win.settle();
  expectSamePlaces(before, placesOf(win));
}

// Loaded in a wide window, the grid's SELECT column gets more than narrowing takes back later.
TEST(WindowLayout, NarrowedColumnsStopAtASoundWidthAndComeBack) {
  Window win(48);  // a small window on a large screen: maximizing adds far more than it has
  win.w.load(QString::fromStdString(samplePath()));
  win.w.show();
  win.settle();
  win.w.showMaximized();
  win.settle();
  win.click("CmdLoadSQL");
  const Places wide = placesOf(win);
  const int addedTwips = win.w.lastWidth() - win.w.minWidth();
  // Half of the width change falls on column 2. With 20000 twips added and a column of 6000,
  // taking back 10000 would leave -4000, so this condition guarantees that the lower limit is
  // really reached.
  ASSERT_GT(addedTwips * 0.5, wide.columns[2]) << "the narrowing must overrun column 2";
  win.w.showNormal();
  win.settle();
  // The limit is 15 pixels, which at 48 dots per inch, 30 twips to a pixel, makes 450 twips.
  const int smallest = win.w.twips().xTwips(15);
  const Grid& grid = win.w.workspace().grid;
  for (int c = 0; c < grid.cols(); ++c) EXPECT_GE(grid.colWidth(c), smallest) << c;
  EXPECT_EQ(grid.colWidth(2), smallest);
  win.w.showMaximized();
  win.settle();
  // The width from before the limit has to return. In the example above, adding 10000 to the
  // remaining 450 would give 10450 instead of the 6000 the column had.
  expectSamePlaces(wide, placesOf(win));
}

TEST(WindowLayout, TheFramesCaptionSitsOnItsBorderAboveTheFirstLabel) {
  SqlWindow win;
  win.get<QTabWidget>("SSTab1")->setCurrentIndex(0);
  win.settle();
  auto* frame = win.get<gui::CaptionFrame>("Frame1");
  const QRect label = win.get<QLabel>("Label1_0")->geometry();
  EXPECT_EQ(win.label("Label1_0"), q("Старый корень"));
  EXPECT_GT(label.top(), frame->borderLine() + 1) << "the label lies below the border line";
  // bottom() of a QRect is the last row inside it, top + height - 1, so equality lets the label
  // start on the caption's last pixel row.
  EXPECT_GE(label.top(), frame->captionRect().bottom()) << "and below the caption";
  EXPECT_LT(frame->borderLine(), frame->captionRect().bottom()) << "the line runs through the caption";
  // The border is drawn at that line: its pixels differ from the frame's face, the label's do not.
  const QImage picture = frame->grab().toImage();
  // Both samples come from one column near the right edge; the one at half height supplies the
  // plain face colour.
  const QColor face = picture.pixelColor(frame->width() - 4, frame->height() / 2);
  EXPECT_NE(picture.pixelColor(frame->width() - 4, frame->borderLine()), face);
}

// The window first stands at its design place, 1905 and 2460 twips from the screen's corner,
// unless that would put it past the screen's edge, as at a large scale factor.
TEST(WindowLayout, TheStartPlaceKeepsTheWindowOnTheScreen) {
  // The design place depends on the resolution: 127 by 164 pixels at 96 dots per inch, but 381 by
  // 492 at 288.
  for (const double dpi : {96.0, 144.0, 192.0, 288.0}) {
    SCOPED_TRACE(dpi);
    Window win(dpi);
    const QRect room = win.w.screen()->availableGeometry();
    const QRect at(win.w.pos(), win.w.size());
    EXPECT_TRUE(room.contains(at.topLeft()));
    // Each condition reads as "exempt or true". A window wider than the screen cannot keep its
    // right edge inside, so only its top left corner is held to the screen.
    EXPECT_TRUE(at.width() > room.width() || at.right() <= room.right()) << "a window that fits stays inside";
    EXPECT_TRUE(at.height() > room.height() || at.bottom() <= room.bottom());
    const QPoint design(win.w.twips().xPixels(1905), win.w.twips().yPixels(2460));
    EXPECT_TRUE(!room.contains(QRect(design, at.size())) || at.topLeft() == design) << "the design place where it fits";
  }
}

TEST(WindowCommands, AboutShowsSixLines) {
  Window win;
  win.click("CmdAbout");
  ASSERT_EQ(win.prompter.asked.size(), 1u);
  const Asked& a = win.prompter.asked[0];
  EXPECT_EQ(a.title, "About Tamrel");
  EXPECT_EQ(a.buttons, Buttons::Ok);
  EXPECT_EQ(a.icon, Icon::None);
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Splits at each CR LF and keeps empty lines: two separators in a row make at equal to from,
  // which stores an empty string. The last line has no separator after it and is pushed after the
  // loop.
  for (std::size_t at; (at = a.text.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(a.text.substr(from, at - from));
  lines.push_back(a.text.substr(from));
  ASSERT_EQ(lines.size(), 6u) << a.text;
  EXPECT_EQ(lines[0], "Tamrel v1.1");
  EXPECT_EQ(lines[1], "Разработчики Tamrel");
  EXPECT_NE(lines[2].find("предложения"), std::string::npos);
  EXPECT_EQ(lines[3], "mailto:tamrel@example.org");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "2026");
}

TEST(WindowCommands, ExitAndClosingAskNothingEvenWithUnsavedEdits) {
  Window win;
  win.w.load(QString::fromStdString(samplePath()));
  win.w.show();
  win.settle();
  win.w.workspace().grid.setTextMatrix(1, 2, "changed");  // an edit that was never saved
  win.click("CmdExit");
  win.settle();
  EXPECT_FALSE(win.w.isVisible());
  EXPECT_TRUE(win.prompter.asked.empty());

  // The window object outlives Exit, so the same one is shown again to try the other way out.
  // close() returns true only if the window accepted the closing.
  win.w.show();
  win.settle();
  EXPECT_TRUE(win.w.close());
  EXPECT_TRUE(win.prompter.asked.empty());
}

TEST(WindowCommands, AboutIsShownWithTheMainTabOnlyAndProgressOnlyDuringWork) {
  Window win;
  // isVisible() is true only when the parents are shown as well, so the checks need a shown
  // window.
  win.w.show();
  win.settle();
  auto* tabs = win.get<QTabWidget>("SSTab1");
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(tabs->tabText(0), q("Главная"));
  EXPECT_EQ(tabs->tabText(1), q("SQL"));
  EXPECT_TRUE(win.get<QWidget>("CmdAbout")->isVisible());
  // There is no settle() before the check: the button must already be hidden when setCurrentIndex
  // returns.
  tabs->setCurrentIndex(1);
  EXPECT_FALSE(win.get<QWidget>("CmdAbout")->isVisible());
  tabs->setCurrentIndex(0);
  EXPECT_TRUE(win.get<QWidget>("CmdAbout")->isVisible());
  win.w.load(QString::fromStdString(samplePath()));
  EXPECT_FALSE(win.get<QProgressBar>("ProgressBar1")->isVisible());
  EXPECT_FALSE(win.w.windowIcon().isNull());
}

// ---- the SQL tab

TEST(WindowSql, EditorKeepsOnEnterRestoresOnEscapeKeepsOnLeaving) {
  struct Case {
    const char* name;
    int key;  // 0: the focus goes elsewhere
    bool keeps;
  };
  const Case cases[] = {{"Enter", Qt::Key_Return, true}, {"Escape", Qt::Key_Escape, false}, {"focus elsewhere", 0, true}};
  // Each case gets a fresh window, so text kept by one cannot become the starting text of the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SqlWindow win;
    const QString before = win.cell(2, 3);
    win.doubleClick(2, 3);
    ASSERT_TRUE(win.editor->isVisible());
    EXPECT_EQ(win.editor->text(), before);
    const QRect cellRect = win.grid->visualRect(win.grid->model()->index(2, 3));
    EXPECT_EQ(win.editor->size(), cellRect.size());
    win.editor->setText(q("улицы"));
    // With key 0 no key is sent. The focus moves to another field, and losing it has to store the
    // text just as Enter does.
    if (c.key)
      keyClick(win.editor, c.key);
    else
      win.get<QLineEdit>("TxtOldSQL")->setFocus();
    win.settle();
    EXPECT_FALSE(win.editor->isVisible());
    EXPECT_EQ(win.cell(2, 3), c.keeps ? q("улицы") : before);
  }
}

TEST(WindowSql, SequenceNumbersGetNoEditorAndF2F5F6Work) {
  SqlWindow win;
  win.doubleClick(1, 1);
  EXPECT_FALSE(win.editor->isVisible());
  // The keys act on the selected cell: F5 copies it to the old text, F6 to the new text, and F2
  // opens the editor on it.
  win.select(1, 2);
  keyClick(win.grid, Qt::Key_F5);
  EXPECT_EQ(win.text("TxtOldSQL"), win.cell(1, 2));
  win.select(2, 5);
  keyClick(win.grid, Qt::Key_F6);
  EXPECT_EQ(win.text("TxtNewSQL"), win.cell(2, 5));
  keyClick(win.grid, Qt::Key_F2);
  EXPECT_TRUE(win.editor->isVisible());
  EXPECT_EQ(win.editor->text(), win.cell(2, 5));
  keyClick(win.editor, Qt::Key_Escape);
}

TEST(WindowSql, HeaderDoubleClickAndSortButtonsOrderTheRows) {
  SqlWindow win;
  const QString first = win.cell(1, 3), second = win.cell(2, 3);  // parcels, roads
  // The swap below shows only if the two values differ and start in ascending order.
  ASSERT_LT(first, second);
  // The button sorts on the selected cell's column. The header row must stay on top in either
  // order.
  win.select(1, 3);
  win.click("CmdSortSQL_1");
  EXPECT_EQ(win.cell(1, 3), second);
  EXPECT_EQ(win.cell(2, 3), first);
  win.doubleClick(0, 3);  // the header row sorts ascending on its column
  EXPECT_EQ(win.cell(1, 3), first);
  EXPECT_EQ(win.cell(0, 3), q("FROM"));
  EXPECT_FALSE(win.editor->isVisible());
}

TEST(WindowSql, FindAndReplaceOverABlockThatSpansTheSequenceColumn) {
  SqlWindow win;
  const QString numbers[] = {win.cell(1, 1), win.cell(2, 1)};
  // The block from (1,1) to (2,5), dragged as a user would.
  auto* sel = win.grid->selectionModel();
  // The current cell moves to the far corner without touching the selection, and the rectangle is
  // selected last. Ending with a ClearAndSelect of one index would leave a single cell selected.
  sel->setCurrentIndex(win.grid->model()->index(1, 1), QItemSelectionModel::ClearAndSelect);
  sel->setCurrentIndex(win.grid->model()->index(2, 5), QItemSelectionModel::NoUpdate);
  sel->select(QItemSelection(win.grid->model()->index(1, 1), win.grid->model()->index(2, 5)),
              QItemSelectionModel::ClearAndSelect);
  win.get<QLineEdit>("TxtOldSQL")->setText(q("1"));
  win.get<QLineEdit>("TxtNewSQL")->setText(q("один"));
  win.click("CmdReplaceSQL");
  // The sequence numbers lie inside the block but must stay. Elsewhere the match may be part of a
  // cell, so 1000 becomes один000.
  EXPECT_EQ(win.cell(1, 1), numbers[0]);
  EXPECT_EQ(win.cell(2, 1), numbers[1]);
  EXPECT_TRUE(win.cell(1, 4).contains(q("один000"))) << win.cell(1, 4).toStdString();
}

TEST(WindowCommands, LeavingTheNewPathBoxClosesADirectoryPath) {
  struct Case {
    const char* name;
    const char* node;
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {{"directory gets its slash", "data/", "d:/gis", "d:/gis/"},
                        {"a file keeps its name", "roads.shp", "d:/gis/roads.shp", "d:/gis/roads.shp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window win;
    win.w.load(QString::fromStdString(samplePath()));
    win.w.show();
    win.settle();
    // Qt gives keyboard focus only within the active window, and the slash is added when the box
    // loses focus.
    QApplication::setActiveWindow(&win.w);
    auto* tree = win.get<QTreeView>("TreeView1");
    const QAbstractItemModel* m = tree->model();
    QModelIndex node;
    // At most one match is returned. Looping over the list leaves node invalid when it is empty,
    // where taking its first element would fail.
    for (const QModelIndex& i : m->match(m->index(0, 0), Qt::DisplayRole, q(c.node), 1, Qt::MatchRecursive | Qt::MatchExactly))
      node = i;
    ASSERT_TRUE(node.isValid());
    tree->setCurrentIndex(node);
    auto* box = win.get<QLineEdit>("TxtNewPath");
    box->setFocus();
    box->setText(q(c.typed));
    win.get<QLineEdit>("TxtOldPath")->setFocus();
    win.settle();
    EXPECT_EQ(box->text(), q(c.kept));
    // The form behind the window holds its own copy of the text, which must receive the slash too.
    EXPECT_EQ(win.w.form().controls().TxtNewPath, c.kept);
  }
}

// ---- pictures for people to look at

TEST(WindowPictures, WritesPngsOfBothTabsForPeopleToLookAt) {
  SqlWindow win;
  // TAMREL_SCREENSHOT_DIR must be a string literal, since the file names below are joined to it at
  // compile time.
  QDir().mkpath(QStringLiteral(TAMREL_SCREENSHOT_DIR));
  auto* tabs = win.get<QTabWidget>("SSTab1");
  tabs->setCurrentIndex(0);
  auto* tree = win.get<QTreeView>("TreeView1");
  tree->expandAll();
  win.settle();
  const QImage main = win.w.grab().toImage();
  ASSERT_TRUE(main.save(QStringLiteral(TAMREL_SCREENSHOT_DIR "/tamrel-main.png")));
  tabs->setCurrentIndex(1);
  win.settle();
  const QImage sql = win.w.grab().toImage();
  ASSERT_TRUE(sql.save(QStringLiteral(TAMREL_SCREENSHOT_DIR "/tamrel-sql.png")));
  // Equal pictures would mean that switching tabs changed nothing on screen.
  EXPECT_NE(main, sql);
}

}  // namespace
}  // namespace tamrel::test
