// SPDX-License-Identifier: GPL-3.0-or-later
// The directory chooser window, shown modally for real and driven from inside its own modal
// loop: what "Открыть", "Отмена", Esc and the close box return, the presets, and the drive
// list's refusal of a drive that is not there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <functional>

#include "FrmChDir.h"
#include "Scripted.h"
#include "platform/PosixFileSystem.h"
#include "text/CodePage.h"

namespace tamrel::gui {
namespace {

using test::cp;
using test::ScriptedPrompter;
using test::TempDir;

// The real file system with volumes added to the mounted ones: a stick that has been pulled
// out (its mount point gone) or one that is there. Only the volume list is made up; every
// directory test still asks the disk.
class FileSystemWithVolumes final : public PosixFileSystem {
 public:
  // Each entry is a mount point in project form and a label, such as {".../stick", "STICK"}.
  // Entries go after the real volumes, and the tests add them before they construct the dialog.
  std::vector<Volume> extra;
  std::vector<Volume> volumes() override {
    auto all = PosixFileSystem::volumes();
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  }
};

// Project form (Windows-1251, "/") of a directory under the temporary tree, no closing "/".
std::string projectPath(const std::filesystem::path& p) { return *cp1251::fromUtf8(p.string()); }

// GoogleTest builds a new fixture for each test, so prompter.asked starts empty and a test can
// check exact counts. The dialogs are locals of the tests, built on this fileSystem and prompter,
// and go before them.
struct ChooserFixture : ::testing::Test {
  TempDir tmp;
  FileSystemWithVolumes fileSystem;
  ScriptedPrompter prompter;

  // Shows the chooser and, from inside its modal loop, lets act work the window. A guard
  // closes a window that act left open, so that a fault fails the test instead of hanging it.
  std::string run(FrmChDir& dialog, const ChooserPreset& preset, const std::function<void(FrmChDir&)>& act) {
    bool acted = false;
    // choose() blocks, so the work is queued beforehand: a zero timer fires as soon as the modal
    // loop starts to handle events.
    QTimer::singleShot(0, &dialog, [&] {
      acted = true;
      EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
      act(dialog);
    });
    // A failed ASSERT inside act returns from that lambda alone and leaves the window open. After
    // 20 seconds this timer then records a failure and rejects the dialog, which ends the modal
    // loop and lets choose() return.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&] {
      ADD_FAILURE() << "the chooser was left open";
      dialog.reject();
    });
    guard.start(20000);
    std::string result = dialog.choose(preset);
    guard.stop();
    // Stays false if choose() came back without running an event loop; without this check the
    // expectations inside act would be skipped in silence.
    EXPECT_TRUE(acted);
    EXPECT_FALSE(dialog.isVisible());
    return result;
  }

  // The controls are found by object name, so renaming one in the dialog makes these helpers
  // return null. The layout test checks for that before it uses them.
  static QTreeView* dir1(FrmChDir& d) { return d.findChild<QTreeView*>("Dir1"); }
  static QComboBox* drive1(FrmChDir& d) { return d.findChild<QComboBox*>("Drive1"); }
  static QPushButton* button(FrmChDir& d, int i) {
    return d.findChild<QPushButton*>(QString("CmdOpenExit_%1").arg(i));
  }
  // The directory marked in the list, as UTF-8 in the disk's own spelling. Compare it with
  // path.string(), not with projectPath(), which is in Windows-1251.
  static std::string shownDirectory(FrmChDir& d) {
    auto* view = dir1(d);
    auto* model = qobject_cast<QFileSystemModel*>(view->model());
    return QDir::cleanPath(model->filePath(view->currentIndex())).toStdString();
  }
  // Marks a directory as the current one without confirming it. A failed ASSERT here leaves this
  // helper only, so the caller's next step still runs.
  static void openIn(FrmChDir& d, const std::filesystem::path& dir) {
    auto* view = dir1(d);
    auto* model = qobject_cast<QFileSystemModel*>(view->model());
    const QModelIndex index = model->index(QString::fromStdString(dir.string()));
    ASSERT_TRUE(index.isValid()) << dir;
    view->setCurrentIndex(index);
  }
  // sendEvent delivers straight to the widget and returns when it has been handled, so the test
  // needs neither keyboard focus nor a window manager.
  static void key(QWidget* target, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
  }
};

TEST_F(ChooserFixture, TheWindowIsLaidOutInTwipsWithItsControls) {
  FrmChDir dialog(fileSystem, prompter);
  EXPECT_EQ(dialog.objectName(), "FrmChDir");
  EXPECT_TRUE(dialog.windowTitle().isEmpty());
  // A twip is 1/1440 inch, so pixels = twips * dpi / 1440. At 96 dpi the width of 3750 twips is
  // 250 pixels and the height of 4065 is 271. The two axes may differ in dpi and are scaled apart.
  const double dpiX = dialog.logicalDpiX(), dpiY = dialog.logicalDpiY();
  EXPECT_NEAR(dialog.width(), 3750 * dpiX / 1440, 1.0);
  EXPECT_NEAR(dialog.height(), 4065 * dpiY / 1440, 1.0);
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());  // never resized
  struct Place {
    QWidget* widget;
    int left, top, width, height;
  };
  // Left, top, width and height in twips. Some do not come out whole: at 96 dpi a button's height
  // of 372 twips is 24.8 pixels, hence the tolerance of one pixel below.
  const Place places[] = {{drive1(dialog), 120, 120, 3372, 288},
                          {dir1(dialog), 120, 600, 3372, 2448},
                          {button(dialog, 0), 720, 3360, 972, 372},
                          {button(dialog, 1), 2046, 3360, 972, 372}};
  for (const Place& p : places) {
    ASSERT_NE(p.widget, nullptr);
    SCOPED_TRACE(p.widget->objectName().toStdString());
    EXPECT_NEAR(p.widget->x(), p.left * dpiX / 1440, 1.0);
    EXPECT_NEAR(p.widget->y(), p.top * dpiY / 1440, 1.0);
    EXPECT_NEAR(p.widget->width(), p.width * dpiX / 1440, 1.0);
    EXPECT_NEAR(p.widget->height(), p.height * dpiY / 1440, 1.0);
  }
  EXPECT_EQ(button(dialog, 0)->text().toStdString(), "Открыть");
  EXPECT_EQ(button(dialog, 1)->text().toStdString(), "Отмена");
  EXPECT_TRUE(button(dialog, 0)->isDefault());
}

// The names are Cyrillic so that both forms are tested: the list shows the directory in UTF-8,
// while choose() and returnPath() give it in Windows-1251.
TEST_F(ChooserFixture, OpenReturnsThePresetDirectoryInTheSystemForm) {
  const auto dir = tmp.path() / "Карты" / "дороги";
  std::filesystem::create_directories(dir);
  FrmChDir dialog(fileSystem, prompter);
  ChooserPreset preset;
  preset.directory = projectPath(dir) + "/";  // a closing separator in the box is dropped
  const std::string chosen = run(dialog, preset, [&](FrmChDir& d) {
    EXPECT_EQ(shownDirectory(d), dir.string());
    button(d, 0)->click();
  });
  EXPECT_EQ(chosen, projectPath(dir));
  EXPECT_EQ(dialog.returnPath(), projectPath(dir));
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(ChooserFixture, ThePresetFindsTheDirectoryWhatEverItsLetterCase) {
  const auto dir = tmp.path() / "Data" / "Карты";
  std::filesystem::create_directories(dir);
  FrmChDir dialog(fileSystem, prompter);
  ChooserPreset preset;
  // Backslashes and the wrong letter case, in the part below the temporary directory:
  // "\DATA\карты" has to come back as "/Data/Карты", spelled as on the disk.
  preset.directory = projectPath(tmp.path()) + cp("\\DATA\\карты");
  const std::string chosen = run(dialog, preset, [&](FrmChDir& d) { button(d, 0)->click(); });
  EXPECT_EQ(chosen, projectPath(dir));
}

// A leading dot hides a directory on Unix. The visible sibling "start" gives the list another
// directory that a wrong mark could land on.
TEST_F(ChooserFixture, AHiddenPresetDirectoryIsTheOneMarkedAndReturned) {
  const auto start = tmp.path() / "start";
  const auto hidden = tmp.path() / ".hidden";
  std::filesystem::create_directories(start);
  std::filesystem::create_directories(hidden);
  FrmChDir dialog(fileSystem, prompter);
  ChooserPreset preset;
  preset.directory = projectPath(hidden);
  const std::string chosen = run(dialog, preset, [&](FrmChDir& d) {
    EXPECT_EQ(shownDirectory(d), hidden.string());
    button(d, 0)->click();
  });
  EXPECT_EQ(chosen, projectPath(hidden));
}

// The preset is "start" and the list is moved to "другая", so a dialog that merely handed its
// preset back would fail both cases.
TEST_F(ChooserFixture, TheDirectoryOpenedInTheListIsReturnedByOpenAndByEnter) {
  const auto start = tmp.path() / "start";
  const auto other = tmp.path() / "другая";
  std::filesystem::create_directories(start);
  std::filesystem::create_directories(other);
  struct Case {
    const char* name;
    std::function<void(FrmChDir&)> confirm;
  };
  const Case cases[] = {
      {"Открыть clicked", [](FrmChDir& d) { button(d, 0)->click(); }},
      {"Enter in the list", [](FrmChDir& d) { key(dir1(d), Qt::Key_Return); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrmChDir dialog(fileSystem, prompter);
    ChooserPreset preset;
    preset.directory = projectPath(start);
    const std::string chosen = run(dialog, preset, [&](FrmChDir& d) {
      openIn(d, other);
      c.confirm(d);
    });
    EXPECT_EQ(chosen, projectPath(other));
  }
}

// Elsewhere a closing "/" is dropped, but here it is the whole path: dropping it would give an
// empty string, which is what a cancelled dialog returns.
TEST_F(ChooserFixture, TheRootIsReturnedWithItsSingleSeparator) {
  FrmChDir dialog(fileSystem, prompter);
  ChooserPreset preset;
  preset.directory = "/";
  EXPECT_EQ(run(dialog, preset, [](FrmChDir& d) { button(d, 0)->click(); }), "/");
}

TEST_F(ChooserFixture, CancelEscAndTheCloseBoxReturnNothingAlsoAfterAnEarlierChoice) {
  const auto dir = tmp.path() / "a";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    std::function<void(FrmChDir&)> leave;
  };
  const Case cases[] = {
      {"Отмена", [](FrmChDir& d) { button(d, 1)->click(); }},
      {"Esc", [](FrmChDir& d) { key(dir1(d), Qt::Key_Escape); }},
      {"close box", [](FrmChDir& d) { d.close(); }},
  };
  // One dialog serves all the cases, as what is tested is state left over from one choose() to the
  // next.
  FrmChDir dialog(fileSystem, prompter);
  ChooserPreset preset;
  preset.directory = projectPath(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One use that chooses, then one that leaves: the earlier choice must not come back.
    ASSERT_EQ(run(dialog, preset, [](FrmChDir& d) { button(d, 0)->click(); }), projectPath(dir));
    EXPECT_EQ(run(dialog, preset, [&](FrmChDir& d) {
                // Moves the mark off the preset first, so neither the preset nor a directory
                // marked but not confirmed may be returned.
                openIn(d, tmp.path());
                c.leave(d);
              }),
              "");
    EXPECT_EQ(dialog.returnPath(), "");
  }
}

TEST_F(ChooserFixture, AnUnavailableDriveIsReportedAndThePreviousDriveComesBack) {
  const auto dir = tmp.path() / "work";
  std::filesystem::create_directories(dir);
  // The directory "pulled-out" is never created, so the volume is listed but its mount point does
  // not exist. Its label "a:" is what the message names.
  fileSystem.extra.push_back({projectPath(tmp.path() / "pulled-out"), "a:"});
  FrmChDir dialog(fileSystem, prompter);
  ChooserPreset preset;
  preset.directory = projectPath(dir);
  // Declared outside the lambda so that it can be checked after run(). The last check, for 0 or
  // more, makes sure that a drive was selected at the start; otherwise the comparison with the
  // restored index could pass as -1 == -1.
  int driveBefore = -1;
  const std::string chosen = run(dialog, preset, [&](FrmChDir& d) {
    QComboBox* drives = drive1(d);
    driveBefore = drives->currentIndex();
    // The list shows the mount point with its label beside it.
    const int pulled = drives->findText(QString::fromStdString(projectPath(tmp.path() / "pulled-out")) + " (a:)");
    ASSERT_GE(pulled, 0);
    // The checks follow with no event loop in between, so the message and the return to the
    // earlier drive must both be done before setCurrentIndex returns.
    drives->setCurrentIndex(pulled);  // as the user picks it
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "Диск a: недоступен");
    EXPECT_EQ(prompter.asked[0].title, "");
    EXPECT_EQ(prompter.asked[0].buttons, Buttons::Ok);
    EXPECT_EQ(prompter.asked[0].icon, Icon::Exclamation);
    EXPECT_EQ(drives->currentIndex(), driveBefore);
    EXPECT_EQ(shownDirectory(d), dir.string());
    button(d, 0)->click();
  });
  EXPECT_EQ(chosen, projectPath(dir));
  EXPECT_GE(driveBefore, 0);
}

// Three uses share one volume list: "stick" exists on the disk, "gone" is never created.
TEST_F(ChooserFixture, ADrivePresetOrPickedGoesToItsRootAndAPulledOutPresetIsReported) {
  const auto stick = tmp.path() / "stick";
  std::filesystem::create_directories(stick / "maps");
  fileSystem.extra.push_back({projectPath(stick), "STICK"});
  fileSystem.extra.push_back({projectPath(tmp.path() / "gone"), "b:"});

  {
    SCOPED_TRACE("picked in the list");
    FrmChDir dialog(fileSystem, prompter);
    const std::string chosen = run(dialog, {}, [&](FrmChDir& d) {
      // Matched by its ending, since the text begins with the mount point, which lies under the
      // temporary directory.
      drive1(d)->setCurrentIndex(drive1(d)->findText(" (STICK)", Qt::MatchEndsWith));
      EXPECT_EQ(shownDirectory(d), stick.string());
      button(d, 0)->click();
    });
    EXPECT_EQ(chosen, projectPath(stick));
  }
  {
    SCOPED_TRACE("preset");
    FrmChDir dialog(fileSystem, prompter);
    ChooserPreset preset;
    preset.drive = projectPath(stick);
    const std::string chosen = run(dialog, preset, [&](FrmChDir& d) {
      EXPECT_EQ(drive1(d)->currentText().toStdString(), projectPath(stick) + " (STICK)");
      button(d, 0)->click();
    });
    EXPECT_EQ(chosen, projectPath(stick));
  }
  // Checked before the last use, so that the single message counted there can come from the
  // missing drive alone.
  EXPECT_TRUE(prompter.asked.empty());
  {
    SCOPED_TRACE("preset of a drive that is not there");
    FrmChDir dialog(fileSystem, prompter);
    ChooserPreset preset;
    preset.drive = projectPath(tmp.path() / "gone");
    // The missing drive is reported, yet the directory given with it still counts: the drive list
    // shows "stick", the volume that ".../stick/maps" lies on.
    preset.directory = projectPath(stick / "maps");
    const std::string chosen = run(dialog, preset, [&](FrmChDir& d) {
      EXPECT_EQ(drive1(d)->currentText().toStdString(), projectPath(stick) + " (STICK)");
      button(d, 0)->click();
    });
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "Диск b: недоступен");
    EXPECT_EQ(chosen, projectPath(stick / "maps"));
  }
}

TEST_F(ChooserFixture, ADirectoryNameOutsideTheCodePageIsRefusedNotReplaced) {
  const auto plain = tmp.path() / "plain";
  // Windows-1251 has no such characters, so this name has no project form. The test therefore
  // passes the path itself to openIn and never calls projectPath on it.
  const auto foreign = tmp.path() / "地図";
  std::filesystem::create_directories(plain);
  std::filesystem::create_directories(foreign);
  FrmChDir dialog(fileSystem, prompter);
  ChooserPreset preset;
  preset.directory = projectPath(plain);
  const std::string chosen = run(dialog, preset, [&](FrmChDir& d) {
    openIn(d, foreign);
    // click() runs its handlers before it returns, so the refusal can be checked on the next
    // lines, still inside the same modal loop.
    button(d, 0)->click();
    EXPECT_TRUE(d.isVisible());  // the window stays for another choice
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].icon, Icon::Exclamation);
    openIn(d, plain);
    button(d, 0)->click();
  });
  EXPECT_EQ(chosen, projectPath(plain));
}

TEST_F(ChooserFixture, WritesAPngOfTheChooserForPeopleToLookAt) {
  const auto dir = tmp.path() / "Проект" / "Карты";
  for (const char* sub : {"дороги", "реки", "rasters"}) std::filesystem::create_directories(dir / sub);
  FrmChDir dialog(fileSystem, prompter);
  ChooserPreset preset;
  preset.directory = projectPath(dir);
  run(dialog, preset, [&](FrmChDir& d) {
    // Let the file system model list the directories before the picture is taken.
    QEventLoop loop;
    // The model reads directories on another thread and hands them over through events, so a plain
    // sleep would not fill the list. Half a second stays well within the 20 seconds of the guard
    // in run().
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    // save() does not create directories, so the target must exist first; mkpath also succeeds
    // when it is already there.
    QDir().mkpath(TAMREL_SCREENSHOT_DIR);
    EXPECT_TRUE(d.grab().save(QString(TAMREL_SCREENSHOT_DIR) + "/FrmChDir.png"));
    button(d, 1)->click();
  });
}

}  // namespace
}  // namespace tamrel::gui
