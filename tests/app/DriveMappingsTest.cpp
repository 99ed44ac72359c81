// SPDX-License-Identifier: GPL-3.0-or-later
// Drive letters on a system without them: the window's remembered mappings and its --drive
// option decide where "t:/..." is looked up, and so whether the tree marks its files present.
#include <QSettings>

#include <filesystem>
#include <fstream>

#include "DriveMappings.h"
#include "WindowFixture.h"

namespace tamrel::test {
namespace {

struct ForgetDrives {
  ~ForgetDrives() { QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).remove(QStringLiteral("drives")); }
};

TEST(WindowDrives, TheOptionIsTakenOutOfTheArgumentsOrRefused) {
  struct Case {
    QStringList args;
    bool ok;
    QStringList drives, left;
  };
  const Case cases[] = {
      {{"p.apr"}, true, {}, {"p.apr"}},
      {{"--drive", "c:=/mnt/c", "p.apr", "--drive=D:=/media/d"}, true, {"c:=/mnt/c", "D:=/media/d"}, {"p.apr"}},
      {{"p.apr", "--drive"}, false, {}, {}},
      {{"--drive", "c=/mnt/c"}, false, {}, {}},
      {{"--drive", "1:=/mnt/c"}, false, {}, {}},
      {{"--drive", "c:="}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QStringList args = c.args, drives;
    QString error;
    ASSERT_EQ(gui::takeDriveArguments(args, drives, error), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(error.contains(QStringLiteral("--drive")));
      continue;
    }
    EXPECT_EQ(drives, c.drives);
    EXPECT_EQ(args, c.left);
  }
}

TEST(WindowDrives, AMappedLetterFindsItsFilesFromTheSettingOrTheCommandLine) {
  ForgetDrives forget;
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "mount" / "data");
  std::ofstream(dir.path() / "mount" / "data" / "a.shp") << "x";
  const std::string project = dir.write("p.apr", projectWithPaths({"t:/data/a.shp", "t:/data/b.shp"}));
  const QString mapping = QStringLiteral("t:=") + QString::fromStdString((dir.path() / "mount").string());
  const int present = static_cast<int>(Image::shp), missing = static_cast<int>(Image::nofile);

  {
    Window win;  // no setting: the letter names nothing here
    EXPECT_TRUE(win.w.drives().isEmpty());
    win.w.load(QString::fromStdString(project));
    EXPECT_EQ(imageOf(win.w.workspace(), "a.shp"), missing);
    // The command line's mappings, as main gives them to the window before the opening.
    win.w.setDrives({mapping});
    win.w.load(QString::fromStdString(project));
    EXPECT_EQ(imageOf(win.w.workspace(), "a.shp"), present);
    EXPECT_EQ(imageOf(win.w.workspace(), "b.shp"), missing);
  }

  gui::rememberDrives({QStringLiteral("not a mapping"), mapping});
  EXPECT_EQ(gui::rememberedDrives(), QStringList{mapping}) << "an ill-shaped entry is left out";
  Window win;
  EXPECT_EQ(win.w.drives(), QStringList{mapping});
  win.w.load(QString::fromStdString(project));
  EXPECT_EQ(imageOf(win.w.workspace(), "a.shp"), present);
  EXPECT_EQ(imageOf(win.w.workspace(), "b.shp"), missing);
  EXPECT_TRUE(win.prompter.asked.empty());
}

}  // namespace
}  // namespace tamrel::test
