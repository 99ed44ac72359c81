// SPDX-License-Identifier: GPL-3.0-or-later
// "Изменения…" with a long query changed in its middle: the two cells show the change, not
// two equal beginnings, and the tooltip holds the whole line.
#include <QDir>
#include <QTableWidget>

#include "FrmChanges.h"
#include "WindowFixture.h"

namespace tamrel::test {
namespace {

TEST(WindowChangesExcerpt, ALongQueryShowsWhereItChanged) {
  TempDir dir;
  std::string where;
  for (int i = 0; i < 30; ++i) where += "field" + std::to_string(i) + " = " + std::to_string(i) + " AND ";
  const std::string tail = "last_field = 'end'";
  const std::string project =
      dir.write("long.apr", "(SQLTbl.1\r\n\tQuery:\t\"SELECT a, b, c FROM some_table WHERE " + where + "city = 'Omsk' AND " +
                                where + tail + "\"\r\n\tConnect:\t\"dsn=gis\"\r\n)\r\n");
  Window win;
  win.w.show();
  win.w.load(QString::fromStdString(project));
  win.settle();
  Workspace& ws = win.w.workspace();
  ASSERT_EQ(ws.grid.rows(), 2);
  std::string edited = ws.grid.textMatrix(1, 4);
  const std::size_t at = edited.find("Omsk");
  ASSERT_NE(at, std::string::npos);
  edited.replace(at, 4, "Tomsk");
  ws.editSqlCell(1, 4, edited);

  win.click("CmdShowChanges");
  win.settle();
  auto* dialog = win.w.findChild<gui::FrmChanges*>(QStringLiteral("FrmChanges"));
  ASSERT_NE(dialog, nullptr);
  auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("ChangesList"));
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->rowCount(), 1);
  const QString before = list->item(0, gui::FrmChanges::OldColumn)->text();
  const QString after = list->item(0, gui::FrmChanges::NewColumn)->text();
  EXPECT_NE(before, after);
  EXPECT_TRUE(before.contains(q("'Omsk'"))) << before.toStdString();
  EXPECT_TRUE(after.contains(q("'Tomsk'"))) << after.toStdString();
  EXPECT_TRUE(before.startsWith(q("…")) && before.endsWith(q("…"))) << "the common parts are left out";
  // The columns are wide enough for the excerpt: what the cell draws includes the change.
  const QFontMetrics metrics(list->font());
  const int room = list->columnWidth(gui::FrmChanges::NewColumn) - 8;
  EXPECT_TRUE(metrics.elidedText(after, Qt::ElideRight, room).contains(q("Tomsk")));
  EXPECT_TRUE(list->item(0, gui::FrmChanges::NewColumn)->toolTip().contains(QString::fromStdString(tail)));
  QDir().mkpath(QStringLiteral(TAMREL_SCREENSHOT_DIR));
  EXPECT_TRUE(dialog->grab().save(QStringLiteral(TAMREL_SCREENSHOT_DIR "/changes-long-query.png")));
}

}  // namespace
}  // namespace tamrel::test
