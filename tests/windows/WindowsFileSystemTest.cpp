// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows file system under the program: drive letters and network shares that really
// name files, the system's own case-ignoring lookup, hidden and system files that do not
// exist, a read-only project that is not written, copies that keep their times, and Cyrillic
// names passing through the project's code page. Run natively or under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "Scripted.h"
#include "commands/ExportListing.h"
#include "platform/WindowsFileSystem.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel {
namespace {

using test::cp;
using test::Harness;
using test::TempDir;

std::wstring wideOf(const std::string& projectPath) { return WindowsFileSystem().nativeOf(projectPath); }

std::string environment(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  const DWORD n = ::GetEnvironmentVariableW(name, value, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  const std::u8string utf8 = std::filesystem::path(value).u8string();
  return std::string(utf8.begin(), utf8.end());
}

// A folder of the test's own, named both by a drive letter ("T:") and by a network share
// ("\\server\share"), removed with the object. On Windows the drive is mapped as subst
// maps one and the share is the drive's administrative share. Under Wine a drive or share is
// a link in the prefix's dosdevices folder, which a Windows program cannot make; the test
// script makes both (TAMREL_TEST_DRIVE, TAMREL_TEST_SHARE naming one Unix folder) and the
// test works in a folder of its own inside.
class MappedFolder {
 public:
  MappedFolder() {
    const std::string name = "tamrel-test-" + std::to_string(std::random_device{}() % 1000000u);
    const std::string drive = environment(L"TAMREL_TEST_DRIVE"), share = environment(L"TAMREL_TEST_SHARE");
    if (!drive.empty() && !share.empty()) {
      m_drive = drive + "\\" + name;
      m_share = share + "\\" + name;
      if (!::CreateDirectoryW(wideOf(m_drive).c_str(), nullptr)) m_drive.clear();
      m_made = !m_drive.empty();
      return;
    }
    const DWORD used = ::GetLogicalDrives();
    for (char letter = 'T'; letter <= 'Y' && m_letter.empty(); ++letter)
      if (!(used & (1u << (letter - 'A')))) m_letter = std::string(1, letter) + ":";
    if (m_letter.empty() || !::DefineDosDeviceW(0, wideOf(m_letter).c_str(), m_own.path().wstring().c_str()) ||
        ::GetFileAttributesW(wideOf(m_letter + "\\").c_str()) == INVALID_FILE_ATTRIBUTES)
      return;
    m_drive = m_letter;
    const std::string full = m_own.path().string();
    const std::string admin = "\\\\localhost\\" + full.substr(0, 1) + "$" + full.substr(2);
    if (::GetFileAttributesW(wideOf(admin).c_str()) != INVALID_FILE_ATTRIBUTES) m_share = admin;
  }
  ~MappedFolder() {
    std::error_code ec;
    if (m_made) std::filesystem::remove_all(std::filesystem::path(wideOf(m_drive)), ec);
    if (!m_drive.empty() && !m_letter.empty())
      ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, wideOf(m_letter).c_str(), m_own.path().wstring().c_str());
  }
  MappedFolder(const MappedFolder&) = delete;
  MappedFolder& operator=(const MappedFolder&) = delete;
  bool ready() const { return !m_drive.empty() && !m_share.empty(); }
  // The folder through the drive letter and through the share, without a closing separator.
  const std::string& drive() const { return m_drive; }
  const std::string& share() const { return m_share; }
  // Writes a file through the drive letter, making its directories.
  void write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path full = std::filesystem::path(wideOf(m_drive + "\\" + relative));
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
  }

 private:
  TempDir m_own;  // what the subst-style drive names on Windows
  std::string m_letter, m_drive, m_share;
  bool m_made = false;
};

// Each file line of the full export listing as its file title and its existence column.
std::vector<std::string> existenceColumn(Workspace& ws) {
  std::vector<std::string> result;
  std::istringstream lines(exportListing(ws, true));
  std::string line;
  while (std::getline(lines, line, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream columns(line);
    for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
    if (fields.size() == 6 && fields[0] == cp("Файл")) result.push_back(fields[2] + " " + fields[5]);
  }
  return result;
}

TEST(WindowsFileSystem, DriveAndNetworkPathsInAProjectNameRealFiles) {
  MappedFolder m;
  if (!m.ready()) GTEST_SKIP() << "no drive letter and network share could be mapped to a test folder here";
  m.write("data\\roads.shp", "shp");
  m.write("data\\Rivers.DBF", "dbf");
  const std::string d = m.drive(), s = m.share();
  const std::string lowerDrive = std::string(1, static_cast<char>(d[0] - 'A' + 'a')) + d.substr(1);
  struct Case {
    const char* name;
    std::string path;
    bool exists;
  };
  const std::vector<Case> cases = {
      {"drive, forward slashes", slashes(d) + "/data/roads.shp", true},
      {"drive, backslashes, other case", d + "\\DATA\\ROADS.SHP", true},
      {"drive, lower-case letter, mixed separators", lowerDrive + "/data\\rivers.dbf", true},
      {"drive, missing file", d + "/data/lakes.shp", false},
      {"drive, a directory is no file", d + "/data", false},
      {"share, backslashes", s + "\\data\\roads.shp", true},
      {"share, forward slashes, other case", slashes(s) + "/Data/RIVERS.dbf", true},
      {"share, missing file", s + "\\data\\lakes.shp", false},
  };
  WindowsFileSystem fs;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.path);
    EXPECT_EQ(fs.fileExists(c.path), c.exists);
    EXPECT_EQ(fs.findsAny(c.path, false), c.exists);
  }
  // The search spells the names as the disk does, whatever the pattern's case.
  EXPECT_EQ(fs.find(d + "/DATA/*.dbf", false), std::vector<std::string>{"Rivers.DBF"});
  EXPECT_TRUE(fs.directoryExists(s + "\\data\\"));
  EXPECT_TRUE(fs.sameFile(d + "/data/roads.shp", s + "/data/ROADS.shp"));

  // A project that names its data by the drive and the share: the tree finds them (the
  // share's directory sorts first, "\\" before a letter).
  m.write("p.apr", "(FN.1\r\n\tPath:\t\"" + slashes(d) + "/data/roads.shp\"\r\n)\r\n(FN.2\r\n\tPath:\t\"" + s +
                       "\\DATA\\rivers.dbf\"\r\n)\r\n(FN.3\r\n\tPath:\t\"" + d + "/data/lakes.shp\"\r\n)\r\n");
  Harness h;
  ASSERT_TRUE(h.ws.openSequence(d + "\\p.apr", true));
  EXPECT_EQ(existenceColumn(h.ws), (std::vector<std::string>{"rivers.dbf Yes", "lakes.shp No", "roads.shp Yes"}));
}

TEST(WindowsFileSystem, HiddenAndSystemFilesDoNotExist) {
  TempDir t;
  const std::string plain = t.write("data/plain.shp", "x");
  const std::string hidden = t.write("data/hidden.shp", "x");
  const std::string system = t.write("data/system.shp", "x");
  ASSERT_TRUE(::SetFileAttributesW(wideOf(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(::SetFileAttributesW(wideOf(system).c_str(), FILE_ATTRIBUTE_SYSTEM));
  WindowsFileSystem fs;
  EXPECT_TRUE(fs.fileExists(plain));
  for (const std::string& invisible : {hidden, system}) {
    SCOPED_TRACE(invisible);
    EXPECT_FALSE(fs.fileExists(invisible));
    EXPECT_FALSE(fs.findsAny(invisible, true));
    EXPECT_THROW(fs.fileLength(invisible), Failure);
  }
  EXPECT_EQ(fs.find(t.dir() + "data/*.shp", false), std::vector<std::string>{"plain.shp"});
  // A copy of a hidden data file is refused as a missing one would be.
  EXPECT_THROW(fs.copyFile(hidden, t.dir() + "data/copy.shp", false), Failure);
  EXPECT_FALSE(t.exists("data/copy.shp"));
}

TEST(WindowsFileSystem, AReadOnlyProjectIsRefusedAndKeepsItsText) {
  TempDir t;
  const std::string text = "(FN.1\r\n\tPath:\t\"c:\\data\\roads.shp\"\r\n)\r\n";
  const std::string project = t.write("p.apr", text);
  Harness h;
  ASSERT_TRUE(h.ws.openSequence(project, true));
  h.ws.paths[0].path = "d:/gis/roads.shp";
  h.ws.paths[0].changed = true;
  ASSERT_TRUE(::SetFileAttributesW(wideOf(project).c_str(), FILE_ATTRIBUTE_READONLY));
  h.prompter.asked.clear();
  h.prompter.answers.push_back(Answer::Yes);
  h.ws.save();
  ::SetFileAttributesW(wideOf(project).c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_EQ(h.prompter.asked.size(), 2u);
  EXPECT_NE(h.prompter.asked[1].text.find("только для чтения"), std::string::npos) << h.prompter.asked[1].text;
  EXPECT_NE(h.prompter.asked[1].text.find("Проект не записан."), std::string::npos) << h.prompter.asked[1].text;
  EXPECT_EQ(t.read("p.apr"), text);

  // The same refusal from the layer itself, for writing and for copying over the file.
  ASSERT_TRUE(::SetFileAttributesW(wideOf(project).c_str(), FILE_ATTRIBUTE_READONLY));
  WindowsFileSystem fs;
  const std::string other = t.write("other.apr", "other");
  for (auto attempt : {std::function<void()>([&] { fs.writeFileAtomic(project, "new"); }),
                       std::function<void()>([&] { fs.copyFile(other, project, true); })}) {
    try {
      attempt();
      ADD_FAILURE() << "a read-only file was written";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, failure::kPermissionDenied);
      EXPECT_NE(cp1251::toUtf8(f.description).find("только для чтения"), std::string::npos);
    }
  }
  ::SetFileAttributesW(wideOf(project).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(t.read("p.apr"), text);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(t.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"other.apr", "p.apr"})) << "neither a backup nor a temporary file is made";
}

TEST(WindowsFileSystem, ACopyKeepsItsTimeAndAnAtomicWriteLeavesOnlyTheTarget) {
  TempDir t;
  const std::string source = t.write("src/roads.shp", "shape bytes");
  // 1 June 2001, far from now, so that a copy stamped with the time of copying shows.
  SYSTEMTIME st{2001, 6, 5, 1, 12, 0, 0, 0};
  FILETIME old;
  ASSERT_TRUE(::SystemTimeToFileTime(&st, &old));
  {
    HANDLE h = ::CreateFileW(wideOf(source).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::SetFileTime(h, nullptr, nullptr, &old));
    ::CloseHandle(h);
  }
  WindowsFileSystem fs;
  std::filesystem::create_directories(t.path() / "dst");
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "over an existing copy" : "a new copy");
    fs.copyFile(source, t.dir() + "dst\\roads.shp", overwrite);
    EXPECT_EQ(t.read("dst/roads.shp"), "shape bytes");
    EXPECT_EQ(fs.stamp(t.dir() + "dst/roads.shp"), fs.stamp(source));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.path() / "dst"), std::filesystem::directory_iterator()), 1);
  }
  EXPECT_THROW(fs.copyFile(source, t.dir() + "dst/roads.shp", false), Failure);
  EXPECT_THROW(fs.copyFile(source, t.dir() + "SRC/ROADS.SHP", true), Failure) << "a copy onto itself";
  EXPECT_EQ(t.read("src/roads.shp"), "shape bytes");

  fs.writeFileAtomic(t.dir() + "dst/roads.shp", "new");
  fs.writeFileAtomic(t.dir() + "dst/new.shp", "fresh");
  EXPECT_EQ(t.read("dst/roads.shp"), "new");
  EXPECT_EQ(t.read("dst/new.shp"), "fresh");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.path() / "dst"), std::filesystem::directory_iterator()), 2);
}

// A save of a project named in another case keeps the disk's spelling, and its backup is
// the original file itself (ReplaceFileW with a backup name), the older backup replaced.
TEST(WindowsFileSystem, ASaveKeepsTheSpellingOnDiskAndTheOriginalBecomesTheBackup) {
  TempDir t;
  const std::string text = "(FN.1\r\n\tPath:\t\"c:\\data\\roads.shp\"\r\n)\r\n";
  t.write("proj.apr", text);
  t.write("proj.old", "the older backup");
  Harness h;
  const std::wstring before = wideOf(t.dir() + "proj.apr");
  BY_HANDLE_FILE_INFORMATION original{};
  {
    HANDLE f = ::CreateFileW(before.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::GetFileInformationByHandle(f, &original));
    ::CloseHandle(f);
  }
  ASSERT_TRUE(h.ws.openSequence(t.dir() + "PROJ.APR", true));
  h.ws.paths[0].path = "d:/gis/roads.shp";
  h.ws.paths[0].changed = true;
  h.prompter.answers.push_back(Answer::Yes);
  h.ws.save();
  ASSERT_EQ(h.ws.lastSave, SaveOutcome::Written);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(t.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"proj.apr", "proj.old"}));
  EXPECT_EQ(t.read("proj.old"), text);
  EXPECT_NE(t.read("proj.apr").find("d:/gis/roads.shp"), std::string::npos);
  HANDLE f = ::CreateFileW(wideOf(t.dir() + "proj.old").c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION backup{};
  ASSERT_TRUE(::GetFileInformationByHandle(f, &backup));
  ::CloseHandle(f);
  EXPECT_TRUE(backup.nFileIndexLow == original.nFileIndexLow && backup.nFileIndexHigh == original.nFileIndexHigh)
      << "the backup is the original file, not a copy of it";
}

TEST(WindowsFileSystem, CyrillicNamesPassThroughTheCodePage) {
  TempDir t;
  const std::string dir = t.dir() + cp("данные/");
  t.write(cp("данные/Города.dbf"), "dbf");
  WindowsFileSystem fs;
  // On disk the names are the Unicode ones, not the code page's bytes.
  EXPECT_TRUE(std::filesystem::exists(t.path() / u8"данные" / u8"Города.dbf"));
  EXPECT_TRUE(fs.fileExists(dir + cp("Города.dbf")));
  EXPECT_TRUE(fs.fileExists(dir + cp("ГОРОДА.DBF"))) << "the system's lookup ignores the case of Cyrillic letters";
  EXPECT_EQ(fs.find(dir + "*.dbf", false), std::vector<std::string>{cp("Города.dbf")});
  fs.createDirectory(t.dir() + cp("копия"));
  fs.copyFile(dir + cp("города.dbf"), t.dir() + cp("копия/сёла.dbf"), false);
  EXPECT_TRUE(std::filesystem::exists(t.path() / u8"копия" / u8"сёла.dbf"));
  EXPECT_EQ(t.read(cp("копия/сёла.dbf")), "dbf");
  fs.deleteFile(t.dir() + cp("копия/СЁЛА.dbf"));
  EXPECT_FALSE(t.exists(cp("копия/сёла.dbf")));
}

// The same bytes name other files in another code page: "stra\xDF" "e" is "straße" in
// Windows-1252 and "straЯe" in Windows-1251.
TEST(WindowsFileSystem, NamesPassThroughTheCodePageTheyAreSetTo) {
  TempDir t;
  std::filesystem::create_directory(t.path() / u8"straße");
  std::ofstream(t.path() / u8"straße" / u8"Äcker.dbf") << "dbf";
  const std::string dir = t.dir() + "stra\xDF" "e/";
  WindowsFileSystem fs;
  EXPECT_FALSE(fs.directoryExists(dir));
  fs.setCodePage(kWindows1252);
  EXPECT_TRUE(fs.directoryExists(dir));
  EXPECT_TRUE(fs.fileExists(dir + "\xE4" "cker.dbf")) << "the system's lookup ignores the case of \"Ä\"";
  EXPECT_EQ(fs.find(dir + "*.dbf", false), std::vector<std::string>{"\xC4" "cker.dbf"});
  const DirectoryListing listing = fs.listDirectory(dir);
  ASSERT_EQ(listing.entries.size(), 1u);
  EXPECT_TRUE(listing.entries[0].nameFits);
  EXPECT_EQ(listing.entries[0].name, "\xC4" "cker.dbf");
  fs.copyFile(dir + "\xC4" "cker.dbf", t.dir() + "Stra\xDF" "e.dbf", false);
  EXPECT_TRUE(std::filesystem::exists(t.path() / u8"Straße.dbf"));
}

}  // namespace
}  // namespace tamrel
