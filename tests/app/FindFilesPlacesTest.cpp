// "Найти файлы…" for a relative project: the found folder inside the project's directory is
// written relative; the folders searched are offered again next time; and a name found in
// many places lists the likeliest and counts the rest.
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableWidget>

#include "FrmFindFiles.h"
#include "WindowFixture.h"

namespace tamrel::test {
namespace {

struct Finder {
  TempDir dir;
  Window win;
  explicit Finder(const std::vector<std::string>& paths) {
    QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).remove(QStringLiteral("findFolders"));
    win.w.load(QString::fromStdString(dir.write("p.apr", projectWithPaths(paths))));
    win.w.show();
    win.settle();
  }
  ~Finder() { QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).remove(QStringLiteral("findFolders")); }
  gui::FrmFindFiles* open() {
    win.click("CmdFindFiles");
    win.settle();
    return win.w.findChild<gui::FrmFindFiles*>();
  }
  void search(gui::FrmFindFiles* dialog) {
    dialog->findChild<QPushButton*>("CmdSearch")->click();
    QElapsedTimer t;
    t.start();
    while (dialog->searching() && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(dialog->searching());
  }
};

TEST(WindowFindPlaces, ARelativeProjectKeepsItsFoundPathsRelativeAndTheFoldersAreRemembered) {
  Finder f({"data/roads.shp", "data/roads.dbf"});
  f.dir.write("moved/data/roads.shp", "x");
  f.dir.write("moved/data/roads.dbf", "x");
  QPointer<gui::FrmFindFiles> dialog = f.open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QListWidget*>("LstFolders")->count(), 0);
  const QString folder = QString::fromStdString(f.dir.dir());
  dialog->chooseFolder = [folder] { return folder; };
  dialog->findChild<QPushButton*>("CmdAddFolder")->click();
  f.search(dialog);
  ASSERT_EQ(dialog->proposals().size(), 1u);
  ASSERT_EQ(dialog->proposals()[0].kind, MoveKind::Proposed);
  dialog->findChild<QPushButton*>("CmdApply")->click();
  f.win.settle();
  EXPECT_EQ(sortedPaths(f.win.w.workspace()), (std::vector<std::string>{"moved/data/roads.dbf", "moved/data/roads.shp"}));

  // Opened again: the folder is there, and the search can start at once. (The first dialog is
  // gone; the new one may well be given its memory, so the two are told apart by that.)
  ASSERT_TRUE(dialog.isNull()) << "the applied dialog is closed and deleted";
  auto* again = f.open();
  ASSERT_NE(again, nullptr);
  auto* folders = again->findChild<QListWidget*>("LstFolders");
  ASSERT_EQ(folders->count(), 1);
  EXPECT_EQ(folders->item(0)->text(), folder);
  again->close();
}

TEST(WindowFindPlaces, ANameFoundInManyPlacesListsTheLikeliestAndCountsTheRest) {
  Finder f({"/gone/gis/data/roads.shp"});
  // 20 places hold roads.shp; the one under a "gis/data" directory is the nearest to the old place.
  for (int i = 0; i < 19; ++i) f.dir.write("disk/county" + std::to_string(i) + "/roads.shp", "x");
  f.dir.write("disk/gone/gis/data/roads.shp", "x");
  auto* dialog = f.open();
  ASSERT_NE(dialog, nullptr);
  const QString folder = QString::fromStdString(f.dir.dir() + "disk");
  dialog->chooseFolder = [folder] { return folder; };
  dialog->findChild<QPushButton*>("CmdAddFolder")->click();
  f.search(dialog);
  auto* table = dialog->findChild<QTableWidget*>("TblProposals");
  ASSERT_EQ(table->rowCount(), 1);
  auto* choices = qobject_cast<QComboBox*>(table->cellWidget(0, 1));
  ASSERT_NE(choices, nullptr);
  EXPECT_EQ(choices->itemText(0), q("выберите одно из мест: 20"));
  EXPECT_TRUE(choices->itemText(1).startsWith(QString::fromStdString(f.dir.dir() + "disk/gone/gis/data/")))
      << choices->itemText(1).toStdString();
  const int last = choices->count() - 1;
  EXPECT_EQ(choices->itemText(last), q("… и ещё мест: %1").arg(20 - (last - 1)));
  auto* model = qobject_cast<QStandardItemModel*>(choices->model());
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(model->item(last)->isEnabled()) << "the count is no place to choose";
  dialog->close();
}

}  // namespace
}  // namespace tamrel::test
