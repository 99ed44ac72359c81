// SPDX-License-Identifier: GPL-3.0-or-later
// The directory chooser's rules without a window, over real directories: the preset in any
// letter case, the names in the project's code page both ways, what "Открыть" and "Отмена"
// return, and a drive that is not there.
#include <gtest/gtest.h>

#include <filesystem>

#include "ChooserModel.h"
#include "Scripted.h"
#include "platform/PosixFileSystem.h"
#include "text/CodePage.h"
#include "text/CodePages.h"

namespace tamrel::presentation {
namespace {

using test::TempDir;

// The real file system with one more volume, mounted nowhere: a stick pulled out.
class FileSystemWithStick final : public PosixFileSystem {
 public:
  // The mount path of the extra volume; while it is empty, volumes() returns just the real ones.
  std::string stick;
  // The extra volume goes last, which lets a test find it at index size - 1.
  std::vector<Volume> volumes() override {
    auto all = PosixFileSystem::volumes();
    if (!stick.empty()) all.push_back({stick, "stick"});
    return all;
  }
};

// The framework builds a new fixture for each test, so directories, code page and recorded boxes
// don't carry over between tests. Each test's chooser is a local variable and ends before the
// members it was given.
struct Chooser : ::testing::Test {
  TempDir tmp;
  FileSystemWithStick fileSystem;
  test::ScriptedPrompter prompter;
  // Makes the directory with its parents and returns its native path, in UTF-8 on a POSIX system.
  // A directory that already exists is no error, so a test may ask for the same name twice.
  std::string dir(const char* utf8Name) {
    std::filesystem::create_directories(tmp.path() / std::filesystem::u8path(utf8Name));
    return (tmp.path() / std::filesystem::u8path(utf8Name)).string();
  }
};

TEST_F(Chooser, ThePresetOpensTheDirectoryUnderItsOwnNameInTheProjectsCodePage) {
  // Set before the chooser is built and the preset is read: the same name has other bytes in
  // another code page.
  fileSystem.setCodePage(kWindows1252);
  const std::string german = dir("Straßen/Köln");
  ChooserModel chooser(fileSystem, prompter);
  // The preset in the project's bytes, in other letter case and with backslashes.
  const std::string preset = *kWindows1252.fromUtf8(tmp.path().string() + "/straßen\\köln/");
  const int before = chooser.revision();
  // The first value names a drive, the second a preset directory; either may be left out.
  chooser.start({std::nullopt, preset});
  EXPECT_GT(chooser.revision(), before);
  EXPECT_EQ(chooser.shownDirectory(), german);
  // shownDirectory() gives the native name and path() the same directory in the project's bytes,
  // so ß is two bytes in the first and the single byte DF in the second.
  EXPECT_EQ(chooser.path(), *kWindows1252.fromUtf8(german)) << "the project's bytes, the disk's letter case";
  ASSERT_TRUE(chooser.open());
  EXPECT_EQ(chooser.returnPath(), *kWindows1252.fromUtf8(german));
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(Chooser, APresetThatIsNoDirectoryLeavesTheCurrentOne) {
  ChooserModel chooser(fileSystem, prompter);
  const std::string start = chooser.path();
  // "nowhere" is never created under the temporary directory, so the preset can't be opened and
  // path() must stay what it was before the call.
  chooser.start({std::nullopt, std::string(*cp1251::fromUtf8(tmp.path().string() + "/nowhere"))});
  EXPECT_EQ(chooser.path(), start);
}

TEST_F(Chooser, ADirectoryOpenedInTheListIsReturnedOrRefusedByItsName) {
  struct Case {
    const CodePage* codePage;
    const char* name;
    bool writable;
  };
  // Each name comes once with a code page that has its letters and once with one that lacks them:
  // Windows-1252 has no Cyrillic, and Windows-1251 has no í, š or ň.
  const Case cases[] = {{&kWindows1251, "Дороги", true},
                        {&kWindows1252, "Дороги", false},
                        {&kWindows1250, "Brno-Líšeň", true},
                        {&kWindows1251, "Brno-Líšeň", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codePage->name()) + " " + c.name);
    fileSystem.setCodePage(*c.codePage);
    // The four cases share one prompter; without this the box of the second case would fail the
    // third, which expects none.
    prompter.asked.clear();
    const std::string native = dir(c.name);
    ChooserModel chooser(fileSystem, prompter);
    chooser.start({});
    chooser.openDirectory(native);
    EXPECT_EQ(chooser.open(), c.writable);
    if (c.writable) {
      // The name is converted only in this branch, because in the refused cases the code page has
      // no bytes for some of its letters.
      EXPECT_EQ(chooser.returnPath(), *c.codePage->fromUtf8(native));
      EXPECT_TRUE(prompter.asked.empty());
    } else {
      EXPECT_TRUE(chooser.returnPath().empty()) << "never another directory";
      EXPECT_TRUE(chooser.shownDirectory().empty()) << "nothing marked";
      ASSERT_EQ(prompter.asked.size(), 1u);
      EXPECT_EQ(prompter.asked[0].id, MessageId::ChosenDirectoryNotInCodePage);
    }
  }
}

TEST_F(Chooser, CancelAndANewStartForgetTheEarlierChoice) {
  const std::string native = dir("a");
  ChooserModel chooser(fileSystem, prompter);
  chooser.start({std::nullopt, *cp1251::fromUtf8(native)});
  ASSERT_TRUE(chooser.open());
  EXPECT_FALSE(chooser.returnPath().empty());
  chooser.cancel();
  EXPECT_TRUE(chooser.returnPath().empty());
  // Opening again after the cancel sets a return path once more, so the next check shows that
  // start() clears it by itself.
  ASSERT_TRUE(chooser.open());
  chooser.start({});
  EXPECT_TRUE(chooser.returnPath().empty());
}

TEST_F(Chooser, AMissingDriveIsReportedAndThePreviousOneComesBack) {
  // This directory is never created, so the volume is listed but can't be opened.
  fileSystem.stick = (tmp.path() / "pulled-out").string();
  const std::string native = dir("here");
  ChooserModel chooser(fileSystem, prompter);
  chooser.start({std::nullopt, *cp1251::fromUtf8(native)});
  const int drive = chooser.currentDrive();
  const int stick = static_cast<int>(chooser.volumes().size()) - 1;
  // Were the stick already the current drive, choosing it would prove nothing about the way back.
  ASSERT_NE(drive, stick);
  // Drive texts and volumes must match one to one, since chooseDrive() takes the index into this
  // list.
  ASSERT_EQ(chooser.driveTexts().size(), chooser.volumes().size());
  EXPECT_NE(chooser.driveTexts().back().find("pulled-out"), std::string::npos);
  chooser.chooseDrive(stick);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].id, MessageId::DriveUnavailable);
  EXPECT_EQ(chooser.currentDrive(), drive);
  EXPECT_EQ(chooser.shownDirectory(), native) << "the path is kept";

  // A preset naming the pulled-out drive is reported the same way.
  prompter.asked.clear();
  chooser.start({fileSystem.stick, std::nullopt});
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].id, MessageId::DriveUnavailable);
}

}  // namespace
}  // namespace tamrel::presentation
