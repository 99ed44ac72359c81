// SPDX-License-Identifier: GPL-3.0-or-later
// The export listing in its two forms, and the export command's dialog, question and backup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Scripted.h"
#include "commands/ExportListing.h"
#include "text/CodePage.h"
#include "text/PathText.h"

namespace tamrel {
namespace {

using test::cp;
using test::Harness;
using test::TempDir;

// The tests open a small project from a temporary directory and compare the listing made from it
// with stored golden files. Some call exportListing directly; the others go through the
// workspace's exportList, where 1 gives the full form and 0 the short one. The scripted dialog and
// prompter stand in for the user: their choices and answers must be queued before the command
// runs, and what was shown or asked is read back afterwards. The temporary path differs from run
// to run, so it is replaced by @DIR@/ before a comparison.
std::string golden(const std::string& name) { return test::testData("export/" + name); }

// A project in a temporary directory: a relative directory with files that exist and one
// that does not, an absolute directory, a name with two dots and one without a dot.
struct ExportFixture {
  // Declared before the harness, so it is destroyed after it: the directory outlives the workspace
  // that has a project open in it.
  TempDir dir;
  Harness h;
  std::string project;
  ExportFixture() {
    dir.write("data/roads.shp", "x");
    dir.write("data/roads.shp.xml", "x");
    // The file begins with a capital letter, the project's entry for it with a small one.
    dir.write(cp("data/Дороги.dbf"), "x");
    project = dir.write("roads.apr",
                        "\tPath:\t\"data/roads.shp\"\r\n"
                        "\tPath:\t\"data\\roads.shp.xml\"\r\n"
                        "\tPath:\t\"data/lost.shp\"\r\n" +
                            cp("\tPath:\t\"data/дороги.dbf\"\r\n") +
                            "\tPath:\t\"c:/gis/readme\"\r\n"
                            "\tPath:\t\"$AVEXT/dialog.avx\"\r\n");
    // A constructor cannot use ASSERT_TRUE, which returns from the function; a failed open is
    // recorded here and the test goes on.
    EXPECT_TRUE(h.ws.openSequence(project, true));
  }
  // The listing with the temporary directory written as @DIR@, as the golden files have it.
  std::string listing(bool full) { return StrTran(dir.dir(), exportListing(h.ws, full), "@DIR@/", kWindows1251); }
};

TEST(ExportListing, ShortAndFullFormsMatchTheirGoldenFiles) {
  ExportFixture f;
  EXPECT_EQ(f.listing(false), golden("short.txt"));
  EXPECT_EQ(f.listing(true), golden("full.txt"));
}

// A path that names a directory (an ArcInfo coverage such as data/cover) is no file: "No".
TEST(ExportListing, ADirectoryIsNotAnExistingFile) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "data" / "cover");
  dir.write("data/roads.shp", "x");
  Harness h;
  ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", "\tPath:\t\"data/cover\"\r\n\tPath:\t\"data/roads.shp\"\r\n"), true));
  const std::string listing = exportListing(h.ws, true);
  EXPECT_NE(listing.find("\tdata/cover\tcover\tNo\r\n"), std::string::npos) << listing;  // no dot: the type is the name
  EXPECT_NE(listing.find("\tdata/roads.shp\tshp\tYes\r\n"), std::string::npos) << listing;
}

TEST(ExportListing, EmptyTreeWritesNothingOrTheHeaderAlone) {
  Harness h;
  // The short form has no header, so no entries means an empty string.
  EXPECT_EQ(exportListing(h.ws, false), "");
  EXPECT_EQ(exportListing(h.ws, true), "Description\tDirectory\tFileTitle\tFileFullPath\tFileType\tFileExists\r\n");
}

TEST(ExportCommand, WritesTheChosenTxtFile) {
  ExportFixture f;
  // The extension is accepted in either case, and a name that ends in a bare dot is accepted too.
  for (const std::string& name : {std::string("a.txt"), std::string("B.TXT"), std::string("c.")}) {
    f.h.dialog.choices = {f.dir.dir() + "out/" + name};
    std::filesystem::create_directories(f.dir.path() / "out");
    f.h.ws.exportList(1);
    EXPECT_EQ(StrTran(f.dir.dir(), f.dir.read("out/" + name), "@DIR@/", kWindows1251), golden("full.txt")) << name;
    const auto& shown = f.h.dialog.shown.back();
    EXPECT_EQ(shown.filter, "Text(*.txt)|*.txt");
    EXPECT_EQ(shown.fileName, "TamrelExport.txt");
  }
  // Each turn writes a new name, so there is neither an overwrite question nor an error box.
  EXPECT_TRUE(f.h.prompter.asked.empty());
}

TEST(ExportCommand, OverwriteQuestionWithBackup) {
  ExportFixture f;
  const std::string target = f.dir.write("list.txt", "old listing");
  f.h.dialog.choices = {target};
  f.h.prompter.answers = {Answer::No};
  f.h.ws.exportList(0);
  ASSERT_EQ(f.h.prompter.asked.size(), 1u);
  // The path is held in Windows-1251 while the question is UTF-8, hence the conversion.
  EXPECT_EQ(f.h.prompter.asked[0].text, "Файл существует\n\r" + cp1251::toUtf8(target) + "\n\rПереписать?");
  EXPECT_EQ(f.h.prompter.asked[0].title, "SaveAs");
  EXPECT_EQ(f.h.prompter.asked[0].buttons, Buttons::YesNo);
  EXPECT_EQ(f.h.prompter.asked[0].icon, Icon::Exclamation);
  EXPECT_EQ(f.dir.read("list.txt"), "old listing") << "No touches nothing";
  // The backup is made only after a Yes; a No must not leave one behind.
  EXPECT_FALSE(f.dir.exists("list.old"));

  f.h.dialog.choices = {target};
  f.h.prompter.answers = {Answer::Yes};
  f.h.ws.exportList(0);
  EXPECT_EQ(f.dir.read("list.old"), "old listing");
  EXPECT_EQ(StrTran(f.dir.dir(), f.dir.read("list.txt"), "@DIR@/", kWindows1251), golden("short.txt"));
}

TEST(ExportCommand, OtherExtensionsAreRefusedBeforeAnythingIsTouched) {
  ExportFixture f;
  struct Case {
    std::string name, ext;
  };
  // The extension runs from the first dot, so list.tar.txt gives TAR.TXT and is refused although
  // it ends in .txt. Without a dot the whole name counts: list gives LIST.
  for (const Case& c : {Case{"list.csv", "CSV"}, Case{"list", "LIST"}, Case{"list.tar.txt", "TAR.TXT"}}) {
    const std::string target = f.dir.write(c.name, "keep me");
    // Cleared on each turn, because the checks below expect exactly one message and read it at
    // index 0.
    f.h.prompter.asked.clear();
    f.h.dialog.choices = {target};
    f.h.ws.exportList(0);
    ASSERT_EQ(f.h.prompter.asked.size(), 1u) << c.name;
    EXPECT_EQ(f.h.prompter.asked[0].text, "Для файлов с расширением " + c.ext + "в стадии разработки");
    EXPECT_EQ(f.dir.read(c.name), "keep me") << "no question, no backup, no write";
    EXPECT_FALSE(f.dir.exists("list.old"));
  }
}

TEST(ExportCommand, CancelShowsTheDialogsCancelText) {
  ExportFixture f;
  // An empty optional is the dialog closed without a choice.
  f.h.dialog.choices = {std::nullopt};
  f.h.ws.exportList(0);
  ASSERT_EQ(f.h.prompter.asked.size(), 1u);
  EXPECT_EQ(f.h.prompter.asked[0].text, "Выбрана отмена");
  EXPECT_EQ(f.h.prompter.asked[0].title, "");
}

TEST(ExportCommand, AFailingWriteIsReportedAndLeavesNoFile) {
  ExportFixture f;
  f.h.dialog.choices = {f.dir.dir() + "no/such/dir/list.txt"};
  f.h.ws.exportList(0);
  ASSERT_EQ(f.h.prompter.asked.size(), 1u);
  EXPECT_NE(f.h.prompter.asked[0].text.find("Путь не найден"), std::string::npos) << f.h.prompter.asked[0].text;
  // The command does not create the missing directories on its way to the error.
  EXPECT_FALSE(f.dir.exists("no"));
}

}  // namespace
}  // namespace tamrel
