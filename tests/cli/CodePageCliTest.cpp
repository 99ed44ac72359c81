// SPDX-License-Identifier: GPL-3.0-or-later
// tamrel-cli --codepage: a real German project read, matched, listed and written in
// Windows-1252, against data files whose names on disk hold letters that Windows-1251 lacks.
#include <cstring>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "RunCommand.h"
#include "Scripted.h"
#include "text/CodePages.h"
#include "text/Lines.h"
#include "text/PathText.h"

namespace tamrel {
namespace {

using test::runCommand;
using test::TempDir;

constexpr const char* kRealProject = "aboehlen_editor_v4997ff0.apr";
constexpr const char* kOldDir = "z:/home/adrian/av/av_gis30/arcview/projects/editor/";
// The new directory as typed (lower case) and as it is on disk (capitals): found only by the
// case-ignoring lookup, and only in a code page that cases "ä".
constexpr const char* kNewDirTyped = "straße_äcker";
constexpr const char* kNewDirOnDisk = "Straße_Äcker";
const char* const kDataFiles[] = {"point.shp", "point.dbf", "polygon.shp", "polygon.dbf"};

std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The real project beside its moved data: p.apr in a temporary directory, and the four data
// files of its editor directory under the German directory name.
struct GermanProject {
  TempDir dir;
  std::string original;
  std::string project;  // native name, ASCII
  std::string newDir;   // NEW as typed, UTF-8

  bool make() {
    std::filesystem::path source;
    for (const auto& p : test::realProjects())
      if (p.filename() == kRealProject) source = p;
    if (source.empty()) return false;
    original = readBytes(source);
    project = (dir.path() / "p.apr").string();
    std::ofstream(project, std::ios::binary) << original;
    // The name from its UTF-8 bytes: a narrow name on Windows is read in the ANSI code page.
    const std::string_view onDisk = kNewDirOnDisk;
    const std::filesystem::path data = dir.path() / std::u8string(onDisk.begin(), onDisk.end());
    std::filesystem::create_directory(data);
    for (const char* f : kDataFiles) std::ofstream(data / f) << "x";
    // With "/" throughout, as the project's paths are written (Windows's own name has "\").
    newDir = dir.path().generic_string() + "/" + kNewDirTyped + "/";
    return true;
  }
};

// The project's text with the old directory replaced by `newDir` (bytes of the project's code
// page) on its Path: lines and nowhere else.
std::string replacedOnPathLines(const std::string& text, const std::string& newDir) {
  std::string out;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(from, end - from);
    // The work directory, written without its closing "/", moves with it and keeps its form.
    const std::string oldBare = std::string(kOldDir, std::strlen(kOldDir) - 1) + "\"";
    const std::string newBare = newDir.substr(0, newDir.size() - 1) + "\"";
    out += isPathLine(line) ? StrTran(oldBare, StrTran(kOldDir, line, newDir, kWindows1252), newBare, kWindows1252) : line;
    from = end;
  }
  return out;
}

TEST(CliCodePage, GermanNewPathIsWrittenInWindows1252AndItsFilesAreFound) {
  GermanProject g;
  if (!g.make()) GTEST_SKIP() << "the real projects are not beside the checkout";
  const std::string newDir1252 = *kWindows1252.fromUtf8(g.newDir);
  ASSERT_NE(newDir1252.find("stra\xDF" "e_\xE4" "cker/"), std::string::npos);

  // Windows-1251 holds neither "ß" nor "ä": the argument is refused, nothing is written.
  auto r = runCommand(TAMREL_CLI, {"replace", kOldDir, g.newDir, g.project});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("Windows-1251"), std::string::npos) << r.err;
  EXPECT_EQ(readBytes(g.project), g.original);

  r = runCommand(TAMREL_CLI, {"replace", "--codepage", "1252", kOldDir, g.newDir, g.project});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::saidBesidesSummary(r.err), "");
  const std::string written = readBytes(g.project);
  EXPECT_TRUE(written == replacedOnPathLines(g.original, newDir1252)) << "the Path: lines changed otherwise";
  EXPECT_EQ(written.find("stra\xC3\x9F"), std::string::npos) << "UTF-8 bytes in the project";
  EXPECT_TRUE(readBytes(g.dir.path() / "p.old") == g.original);

  // Listed in Windows-1252 the files are found (under their capitals on disk); in Windows-1251
  // the same bytes read "straЯe_дcker" and name nothing.
  for (const char* f : kDataFiles) {
    SCOPED_TRACE(f);
    const std::string full = newDir1252 + f;
    const std::string type = std::string(f).substr(std::string(f).find('.') + 1);
    const auto german = runCommand(TAMREL_CLI, {"list", "--full", "--raw", "--codepage=1252", g.project});
    EXPECT_EQ(german.status, 0) << german.err;
    EXPECT_NE(german.out.find("\t" + full + "\t" + type + "\tYes\r\n"), std::string::npos) << german.out;
    const auto russian = runCommand(TAMREL_CLI, {"list", "--full", "--raw", g.project});
    EXPECT_EQ(russian.status, 0) << russian.err;
    EXPECT_NE(russian.out.find("\t" + full + "\t" + type + "\tNo\r\n"), std::string::npos) << russian.out;
  }
}

// A file replacement: OLD and NEW names converted, the tree's file found ignoring case.
TEST(CliCodePage, FileReplacementMatchesAGermanNameIgnoringCase) {
  GermanProject g;
  if (!g.make()) GTEST_SKIP() << "the real projects are not beside the checkout";
  auto r = runCommand(TAMREL_CLI, {"replace", "--codepage", "1252", kOldDir, g.newDir, g.project});
  ASSERT_EQ(r.status, 0) << r.err;
  // OLD typed in capitals, as the tree's directory key has it; NEW a German file name.
  r = runCommand(TAMREL_CLI, {"replace", "--file", "--codepage", "1252", g.dir.path().string() + "/STRAßE_ÄCKER/POINT.SHP",
                              g.dir.path().string() + "/" + kNewDirOnDisk + "/Größe.shp", g.project});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string written = readBytes(g.project);
  EXPECT_NE(written.find("/Gr\xF6\xDF" "e.shp\""), std::string::npos);
  EXPECT_EQ(written.find("/point.shp\""), std::string::npos);
  EXPECT_NE(written.find("/point.dbf\""), std::string::npos);
}

struct OptionCase {
  const char* name;
  std::vector<std::string> args;  // before the project; @D@ is the temporary directory
  int status;                     // 2 for a usage error; else what the command gives
};

// Every command that opens a project takes the option; an unknown or missing number is a
// usage error that does nothing.
TEST(CliCodePage, EveryProjectCommandTakesTheOptionAndRefusesUnknownNumbers) {
  GermanProject g;
  if (!g.make()) GTEST_SKIP() << "the real projects are not beside the checkout";
  const std::vector<OptionCase> cases = {
      {"list", {"list", "--codepage", "1252"}, 0},
      {"list, every number", {"list", "--codepage", "1250", "--codepage", "866"}, 0},
      {"sql", {"sql", "--codepage", "1257"}, 0},
      {"rewrite (unchanged: said, not written)", {"rewrite", "--codepage", "1253"}, 1},
      {"replace", {"replace", "--codepage", "1254", "nowhere/", "x/"}, 3},
      {"sql-replace", {"sql-replace", "--codepage=1252", "a", "b"}, 3},
      {"find", {"find", "--codepage", "1252", "--search", "@D@"}, 1},
      {"unknown number", {"list", "--codepage", "437"}, 2},
      {"not a number", {"rewrite", "--codepage", "cp1252"}, 2},
      {"no number", {"sql-replace", "a", "b", "--codepage"}, 2},
      {"empty number", {"replace", "--codepage=", "a/", "b/"}, 2},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a == "@D@" ? g.dir.path().string() : a);
    // "no number" ends with the option itself: the project stays in front of it.
    if (std::string(c.name) == "no number") args.insert(args.end() - 1, g.project);
    else args.push_back(g.project);
    const auto r = runCommand(TAMREL_CLI, args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err.find("неизвестный ключ"), std::string::npos) << r.err;
    if (c.status == 2) {
      EXPECT_NE(r.err.find("кодов"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(readBytes(g.project) == g.original);
  }
}

}  // namespace
}  // namespace tamrel
