// tamrel-cli over archives: check, directories of projects, -j, --dry-run, mapping files,
// --prefix, --drive and text in the terminal's encoding, through the real binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "FileSnapshot.h"
#include "RunCommand.h"
#include "Scripted.h"
#include "text/CodePage.h"

#ifdef TAMREL_TEST_JSON_PARSER
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#endif

namespace tamrel {
namespace {

using test::cp;
using test::runCommand;
using test::snapshot;
using test::TempDir;

// Builds one project path line: a tab, the Path: key, a tab, the quoted path and CR LF. The path
// goes in unescaped, so a backslash or control byte reaches the program as given. Calls joined
// with + make a project of several entries, numbered from 1 in the order written.
std::string line(const std::string& path) { return "\tPath:\t\"" + path + "\"\r\n"; }

// An archive: two folders of projects, one data file there and one missing.
void makeArchive(const TempDir& dir) {
  // The one data file on disk. one.apr and TWO.APR both name data/roads.shp, but a relative path
  // is resolved against the project's own folder, so it is found for the first and missing for the
  // second.
  dir.write("arch/a/data/roads.shp", "x");
  dir.write("arch/a/one.apr", line("data/roads.shp") + line("data/lost.dbf"));
  // The upper-case extension checks that the walk takes a project whatever its letter case. The z:
  // path can be found only when a test mounts that drive.
  dir.write("arch/b/c/TWO.APR", line("data/roads.shp") + line("z:/home/data/x.shp"));
  dir.write("arch/b/notes.txt", "not a project");
  // Hidden ones, as backups and snapshots leave them: never part of a folder's projects.
  dir.write("arch/.hidden.apr", line("data/roads.shp"));
  // Here the file's own name is not hidden, only the folder above it, so the walk has to leave out
  // the whole folder.
  dir.write("arch/b/.snapshot/three.apr", line("data/roads.shp"));
}

// Compares the whole table, so a hidden project or notes.txt slipping in would fail it as surely
// as a wrong state.
TEST(CliArchive, CheckSaysWhatIsFoundAndMissingInEveryProjectBelowADirectory) {
  TempDir dir;
  makeArchive(dir);
  const auto r = runCommand(TAMREL_CLI, {"check", "--format", "tsv", "-j", "1", "arch"}, dir.path().string());
  EXPECT_EQ(r.status, 1) << "something is missing: " << r.err;
  EXPECT_EQ(r.out,
            "project\tentry\tpath\tresolved\tstate\tkind\n"
            "arch/a/one.apr\t1\tdata/roads.shp\tarch/a/data/roads.shp\tfound\tdata\n"
            "arch/a/one.apr\t2\tdata/lost.dbf\tarch/a/data/lost.dbf\tmissing\tdata\n"
            "arch/b/c/TWO.APR\t1\tdata/roads.shp\tarch/b/c/data/roads.shp\tmissing\tdata\n"
            "arch/b/c/TWO.APR\t2\tz:/home/data/x.shp\t\tmissing\tdata\n");
  // The totals go to the error stream, which keeps the table on standard output fit for piping.
  // The three missing are lost.dbf, TWO.APR's roads.shp and the z: path, whose resolved column
  // stays empty.
  EXPECT_NE(r.err.find("всего: проектов 2, путей 4, есть 1, нет 3"), std::string::npos) << r.err;

  const auto missing = runCommand(TAMREL_CLI, {"check", "--missing", "--format", "json", "arch/a"}, dir.path().string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out.find("roads.shp"), std::string::npos) << "only the missing: " << missing.out;
  EXPECT_NE(missing.out.find("\"path\": \"data/lost.dbf\""), std::string::npos) << missing.out;

  // With lost.dbf supplied, both paths of one.apr exist and the status drops from 1 to 0. The
  // project is named directly this time, not reached through a directory.
  dir.write("arch/a/data/lost.dbf", "y");
  const auto whole = runCommand(TAMREL_CLI, {"check", "arch/a/one.apr"}, dir.path().string());
  EXPECT_EQ(whole.status, 0) << whole.out << whole.err;
}

// The JSON form read back by Qt's parser: a backslash in the project's name as typed, a
// control character and a Cyrillic letter in a path, two projects joined in one array.
TEST(CliArchive, CheckJsonIsReadByAJsonParser) {
#ifndef TAMREL_TEST_JSON_PARSER
  GTEST_SKIP() << "no JSON parser in this build";
#else
  TempDir dir;
  dir.write("a/data/roads.shp", "x");
  // Byte D0 is the Windows-1251 letter Р, expected back below as UTF-8. The tab inside the path
  // has to leave the program as a JSON escape.
  dir.write("a/b.apr", line("data/roads.shp") + line("d\xd0ta/t\tq.shp"));
  dir.write("c.apr", line("c:\\x\\y.dbf"));
  // The file was written as a/b.apr and is named here with a backslash, which must still open it
  // and must be escaped in the output.
  const auto r = runCommand(TAMREL_CLI, {"check", "--format", "json", "-j", "1", "a\\b.apr", "c.apr"}, dir.path().string());
  EXPECT_EQ(r.status, 1) << r.err;
  // Qt's parser lets a raw tab pass inside a string; strict JSON does not.
  for (char c : r.out) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << static_cast<int>(c);
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << r.out;
  const QJsonObject all = doc.object();
  // Two entries from the first project and one from the second. Missing are the path with the tab
  // and the c: path, so the totals span both projects.
  EXPECT_EQ(all.value("entries_total").toInt(), 3);
  EXPECT_EQ(all.value("missing").toInt(), 2);
  const QJsonArray projects = all.value("projects").toArray();
  ASSERT_EQ(projects.size(), 2) << r.out;
  const QJsonObject first = projects[0].toObject();
  // The project's name is given back as typed, backslash included, while the resolved path below
  // uses forward slashes.
  EXPECT_EQ(first.value("project").toString(), QStringLiteral("a\\b.apr"));
  EXPECT_EQ(first.value("entries_total").toInt(), 2);
  EXPECT_EQ(first.value("missing").toInt(), 1);
  const QJsonArray entries = first.value("entries").toArray();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].toObject().value("entry").toInt(), 1);
  EXPECT_EQ(entries[0].toObject().value("path").toString(), QStringLiteral("data/roads.shp"));
  EXPECT_TRUE(entries[0].toObject().value("found").toBool());
  EXPECT_EQ(entries[0].toObject().value("resolved").toString(), QStringLiteral("a/data/roads.shp"));
  EXPECT_EQ(entries[1].toObject().value("path").toString(), QString::fromUtf8("dРta/t\tq.shp"));
  EXPECT_FALSE(entries[1].toObject().value("found").toBool());
  const QJsonObject second = projects[1].toObject();
  EXPECT_EQ(second.value("project").toString(), QStringLiteral("c.apr"));
  // The project holds c:\x\y.dbf; the report shows the same path with forward slashes.
  EXPECT_EQ(second.value("entries").toArray()[0].toObject().value("path").toString(), QStringLiteral("c:/x/y.dbf"));
  EXPECT_EQ(second.value("entries").toArray()[0].toObject().value("resolved").toString(), QString())
      << "a drive without a mount names nothing here";
#endif
}

TEST(CliArchive, DriveMountsFindDrivePathsHere) {
#ifdef _WIN32
  GTEST_SKIP() << "drive letters are the system's own on Windows: --drive mounts are a POSIX feature";
#endif
  TempDir dir;
  makeArchive(dir);
  dir.write("mnt/z/home/data/x.shp", "x");
  // A mount is written as drive, equals sign, directory. The directory takes the place of z:, so
  // z:/home/data/x.shp is looked for at mnt/z/home/data/x.shp.
  const std::string mount = "z:=" + (dir.path() / "mnt/z").string();
  const auto r = runCommand(TAMREL_CLI, {"check", "--drive", mount, "--format", "tsv", "arch/b"}, dir.path().string());
  EXPECT_NE(r.out.find("z:/home/data/x.shp\t" + (dir.path() / "mnt/z/home/data/x.shp").string() + "\tfound\tdata\n"),
            std::string::npos)
      << r.out;
  // A value with no drive and directory in it is a usage error, status 2, distinct from the 1 that
  // stands for missing data.
  EXPECT_EQ(runCommand(TAMREL_CLI, {"check", "--drive", "zz", "arch"}, dir.path().string()).status, 2);
}

TEST(CliArchive, ASymlinkLoopEndsTheWalk) {
  TempDir dir;
  makeArchive(dir);
#ifdef _WIN32
  // Windows makes symbolic links only for administrators or in developer mode, Wine not at all.
  std::error_code made;
  std::filesystem::create_directory_symlink("..", dir.path() / "arch/b/c/up", made);
  if (made) GTEST_SKIP() << "this Windows cannot make a symbolic link: " << made.message();
#else
  // The target is relative to the link's own folder, so arch/b/c/up leads back to arch/b. A walk
  // that followed it freely would meet TWO.APR again at c/up/c, and so on without end.
  std::filesystem::create_directory_symlink("..", dir.path() / "arch/b/c/up");
#endif
  const auto r = runCommand(TAMREL_CLI, {"list", "arch"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("<APR>\tarch/a/one.apr\n"), std::string::npos) << r.out;
  // The first and the last occurrence are at the same place, so the project is not listed again
  // under a path through the link.
  EXPECT_EQ(r.out.find("TWO.APR"), r.out.rfind("TWO.APR")) << "each project once: " << r.out;
}

TEST(CliArchive, OneWorkerAndEightGiveTheSameOutputAndFiles) {
  std::vector<std::string> outs, errs;
  std::vector<std::map<std::string, test::FileState>> files;
  // Each run gets a fresh directory, since the first replacement would leave the second nothing to
  // do.
  for (const char* jobs : {"1", "8"}) {
    TempDir dir;
    // Every project has a first path that changes. For i = 0, 3, 6 and 9 the second path is on c:
    // and stays, so eight projects change two paths and four change one.
    for (int i = 0; i < 12; ++i)
      dir.write("arch/p" + std::to_string(i) + ".apr", line("z:/home/data/r" + std::to_string(i) + ".shp") +
                                                           line(i % 3 ? "z:/home/x.dbf" : "c:/other/x.dbf"));
    const auto r = runCommand(TAMREL_CLI, {"replace", "-j", jobs, "z:/home/", "/srv/gis/", "arch"}, dir.path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    outs.push_back(r.out);
    // Each run has its own id in the journal.
    errs.push_back(std::regex_replace(r.err, std::regex("[0-9]{8}-[0-9]{6}-[0-9]{3}-[0-9a-f]{4}"), "RUN"));
    auto snap = snapshot(dir.path());
    // The two runs write at different moments, so the times are levelled before the rest of each
    // file's state is compared.
    for (auto& [name, state] : snap) state.mtimeNs = 0;
    files.push_back(snap);
  }
  EXPECT_EQ(outs[0], outs[1]);
  // The messages must match in order too, whichever worker finishes first.
  EXPECT_EQ(errs[0], errs[1]);
  EXPECT_TRUE(files[0] == files[1]);
  // Two runs that failed alike would also compare equal; this shows that all twelve projects were
  // really written.
  EXPECT_NE(errs[0].find("итог: проектов 12: записано 12"), std::string::npos) << errs[0];
}

TEST(CliArchive, ADryRunWritesNothingAndSaysWhatWouldChange) {
  TempDir dir;
  makeArchive(dir);
  dir.write("arch/a/sql.apr", line("data/roads.shp"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string said;
  };
  // The statuses follow the outcome a real run would have: 0 for a change, 1 for a rewrite that
  // alters no line, 3 when nothing is replaced. The copying case uses one.apr because its
  // roads.shp exists to be copied.
  const std::vector<Case> cases = {
      {"replace", {"replace", "--dry-run", "data/", "new/", "arch"}, 0,
       "строка 1: \"\tPath:\t\"data/roads.shp\"\" -> \"\tPath:\t\"new/roads.shp\"\""},
      {"replace with copying", {"replace", "--dry-run", "--copy", "--yes", "data/", "new/", "arch/a/one.apr"}, 0,
       "копия: arch/a/data/roads.shp -> arch/a/new/roads.shp"},
      {"the backup it would make", {"replace", "--dry-run", "data/", "new/", "arch/a/one.apr"}, 0,
       "  резервная копия: arch/a/one.old\n  был бы записан: arch/a/one.apr\n"},
      {"rewrite of unchanged projects", {"rewrite", "--dry-run", "arch"}, 1, "строк изменено 0"},
      {"a replacement that changes nothing", {"replace", "--dry-run", "nowhere/", "new/", "arch"}, 3, "ничего не заменено"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one directory, so the state is taken anew before each and a stray write is
    // blamed on the case that made it.
    const auto before = snapshot(dir.path());
    const auto r = runCommand(TAMREL_CLI, c.args, dir.path().string());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
    EXPECT_TRUE(snapshot(dir.path()) == before) << "no byte, time or file changed";
    // The folder the copying case would fill must not be created either, not even empty.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "arch/a/new"));
  }
}

TEST(CliArchive, MappingFileRulesLongestFirstAtMostOneEach) {
  TempDir dir;
  // With --prefix, a.shp falls to z:/home/. b.shp fits both z:/home/ and z:/home/data/sub/, and
  // the longer rule wins. c.shp fits no rule from its start.
  dir.write("p.apr", line("z:/home/data/a.shp") + line("z:/home/data/sub/b.shp") + line("z:/data/c.shp") +
                        line("z:/home/keep/k.shp"));
  // The last rule leaves its directory as it is, and so keeps the shorter z:/home/ off it.
  dir.write("map.txt", "# overlapping rules\n\nz:/home/\t/srv/\nz:/home/data/sub/\t/other/\nta/\tTA_X/\nnone/\tx/\n"
                       "z:/home/keep/\tz:/home/keep/\n");
  const auto prefix = runCommand(TAMREL_CLI, {"replace", "--prefix", "--map", "map.txt", "p.apr"}, dir.path().string());
  EXPECT_EQ(prefix.status, 1) << "a rule hit nothing: " << prefix.err;
  EXPECT_EQ(dir.read("p.apr"),
            line("/srv/data/a.shp") + line("/other/b.shp") + line("z:/data/c.shp") + line("z:/home/keep/k.shp"))
      << "ta/ is not at the start of data/";
  EXPECT_NE(prefix.err.find("правило строки 3 (z:/home/ -> /srv/): путей 1"), std::string::npos) << prefix.err;
  EXPECT_NE(prefix.err.find("правило строки 6 (none/ -> x/) не подошло"), std::string::npos) << prefix.err;

  dir.write("q.apr", line("z:/data/c.shp"));
  // Without --prefix the rule ta/ matches inside data/: z:/da, then TA_X/, then c.shp. The other
  // rules hit nothing in this project, hence status 1 again.
  const auto anywhere = runCommand(TAMREL_CLI, {"replace", "--map", "map.txt", "q.apr"}, dir.path().string());
  EXPECT_EQ(dir.read("q.apr"), line("z:/daTA_X/c.shp")) << "the window's rule: anywhere in the path";
  EXPECT_EQ(anywhere.status, 1);
}

// A quote in a rule's new path would cut the Path: line it lands in: the project is refused
// and stays as it was.
TEST(CliArchive, AMappingRuleWithAQuoteInItsNewPathIsRefused) {
  TempDir dir;
  const std::string project = line("z:/home/data/a.shp");
  dir.write("p.apr", project);
  dir.write("map.txt", "z:/home/\t/srv/x\"y/\n");
  const auto r = runCommand(TAMREL_CLI, {"replace", "--map", "map.txt", "p.apr"}, dir.path().string());
  // Status 3, a project refused; a quote in NEW on the command line ends with 2 instead.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("символ \" (кавычка)"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("p.apr"), project);
  EXPECT_FALSE(dir.exists("p.old"));
}

TEST(CliArchive, FindsMappingFedToReplaceGivesWhatApplyGives) {
  TempDir dir;
  dir.write("found/roads/r.shp", "x");
  dir.write("found/towns/t.dbf", "x");
  // The first two files lie under found/ in folders of the same names. g.shp is nowhere there.
  const std::string project = line("z:/old/roads/r.shp") + line("z:/old/towns/t.dbf") + line("z:/gone/g.shp");
  dir.write("a.apr", project);
  dir.write("b.apr", project);
  // Without --apply, find prints its mapping in the form --map reads. It has to run before the
  // --apply call, which rewrites the old paths in a.apr.
  const auto found = runCommand(TAMREL_CLI, {"find", "--search", "found", "a.apr"}, dir.path().string());
  dir.write("map.txt", found.out);
  runCommand(TAMREL_CLI, {"find", "--search", "found", "--apply", "a.apr"}, dir.path().string());
  const auto mapped = runCommand(TAMREL_CLI, {"replace", "--map", "map.txt", "b.apr"}, dir.path().string());
  // Without this, two projects both left unchanged would pass the comparison below.
  EXPECT_NE(dir.read("a.apr"), project) << found.out;
  EXPECT_EQ(dir.read("b.apr"), dir.read("a.apr")) << mapped.err;
}

TEST(CliArchive, CyrillicInAndOutInUtf8AndRawGivesTheExportBytes) {
  TempDir dir;
  dir.write(cp("карты/реки.shp"), "x");
  const std::string project = dir.write(cp("проект.apr"), cp(line("карты/реки.shp")));
  const auto text = runCommand(TAMREL_CLI, {"list", "проект.apr"}, dir.path().string());
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("карты/реки.shp\n"), std::string::npos) << text.out;
  // Text output ends its lines with a bare LF, while --raw keeps CR LF and the project's own
  // bytes.
  EXPECT_EQ(text.out.find('\r'), std::string::npos);
  const auto raw = runCommand(TAMREL_CLI, {"list", "--raw", "проект.apr"}, dir.path().string());
  EXPECT_NE(raw.out.find(cp("карты/реки.shp\r\n")), std::string::npos);
  // A listed directory piped on as OLD.
  const std::string old = text.out.substr(text.out.find("<DIR>\t") + 6, std::string("карты/").size());
  // OLD is the first listed directory, cut by its length in UTF-8 bytes: карты/ takes 11, two for
  // each letter and one for the slash. It must match although the project stores the name in
  // another encoding.
  const auto r = runCommand(TAMREL_CLI, {"replace", old, "реки/", "проект.apr"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("итог: проект.apr: путей изменено 1"), std::string::npos) << r.err;
  // Only the folder changes; the file name реки.shp keeps its bytes, and the new folder is stored
  // in the project's encoding, not in UTF-8.
  EXPECT_EQ(dir.read(cp("проект.apr")), cp(line("реки/реки.shp")));
}

}  // namespace
}  // namespace tamrel
