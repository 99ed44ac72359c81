// A moved archive brought back to zero missing through the real binary: path variables,
// work directories, extensions with the header's list, a find whose rules never send an
// entry where nothing is, and runs over whole folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "RunCommand.h"
#include "Scripted.h"
#include "replace/PathMapping.h"
#include "text/CodePage.h"
#include "text/PathText.h"

namespace tamrel {
namespace {

using test::runCommand;
using test::TempDir;

// One Path: entry as a project stores it, with CR LF at its end. The path goes between the quotes
// unescaped. Expected contents are built with it too, so comparisons cover the quotes and line
// ends as well as the path.
std::string line(const std::string& path) { return "\tPath:\t\"" + path + "\"\r\n"; }

// Binary mode keeps CR LF as it is on Windows, which the byte comparisons need. A file that cannot
// be opened gives an empty string, not an error.
std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of a text that differ from another's, line by line (the texts have as many lines).
std::vector<std::string> differingLines(const std::string& before, const std::string& after) {
  std::vector<std::string> a, b, out;
  // Each text is paired with the vector that takes its lines, so one loop splits both.
  for (auto [text, into] : {std::pair{&before, &a}, std::pair{&after, &b}}) {
    std::istringstream in(*text);
    // getline cuts at LF and leaves the CR on the line, which is why the lines callers expect end
    // in "\r".
    for (std::string l; std::getline(in, l);) into->push_back(l);
  }
  // A different number of lines fails the test but does not stop it, so the loop below is bounded
  // by both sizes. Lines are compared by position: one inserted line would make those after it
  // differ too.
  EXPECT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) out.push_back(b[i]);
  return out;
}

// Sets an environment variable for the runs of one test, and takes it away after.
struct EnvironmentVariable {
  // Kept for the destructor, which needs the name again to remove the variable.
  std::string name;
  EnvironmentVariable(std::string n, const std::string& value) : name(std::move(n)) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
  }
  ~EnvironmentVariable() {
#ifdef _WIN32
    // On Windows an empty value removes the variable, as unsetenv does elsewhere.
    _putenv_s(name.c_str(), "");
#else
    ::unsetenv(name.c_str());
#endif
  }
};

// The same project is checked with values from --var, from the environment and from nowhere.
// "$AVEXT/dialog.avx" stands for a file below the variable's folder, while "$MYHOME" alone stands
// for the folder itself and is reported as a directory. The \\n in Dependencies is a backslash and
// an n in the file, not a line end.
TEST(CliVariables, APathThatBeginsWithAVariableIsLookedUpWhereTheVariableSays) {
  TempDir dir;
  dir.write("ext/dialog.avx", "x");
  dir.write("home/roads.shp", "x");
  const std::string project = dir.write(
      "p.apr", "/3.2\r\n(ODB.1\r\n\tDependencies:\t\"$AVEXT/dialog.avx\\n\"\r\n)\r\n" + line("$AVEXT/dialog.avx") +
                   line("$MYHOME/roads.shp") + line("$MYHOME"));
  const std::string ext = (dir.path() / "ext").generic_string(), home = (dir.path() / "home").generic_string();
  struct Case {
    const char* name;
    std::vector<std::string> before;  // options before the command
    std::vector<std::string> after;   // options after it
    // Serves as a flag: when it is not null, AVEXT is set to the ext folder of this test, whatever
    // the text here says.
    const char* environment;          // AVEXT from the environment, when set
    int status;
    const char* said;  // on stderr, when not empty
  };
  // The second row also covers the joined form --var=NAME=VALUE. In the last row AVEXT has a
  // value, but home holds no dialog.avx, so the entry is simply missing: status 1 without the
  // message about an unset variable.
  const std::vector<Case> cases = {
      {"both given with --var", {}, {"--var", "AVEXT=" + ext, "--var", "MYHOME=" + home}, nullptr, 0, ""},
      {"--var before the command", {"--var", "AVEXT=" + ext, "--var=MYHOME=" + home}, {}, nullptr, 0, ""},
      {"AVEXT from the environment", {}, {"--var", "MYHOME=" + home}, "ext", 0, ""},
      {"AVEXT unset", {}, {"--var", "MYHOME=" + home}, nullptr, 1, "переменная $AVEXT не задана"},
      {"AVEXT pointing elsewhere", {}, {"--var", "AVEXT=" + home, "--var", "MYHOME=" + home}, nullptr, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one round of the loop, so the row after the one that sets AVEXT starts without it.
    std::optional<EnvironmentVariable> env;
    // emplace builds the object inside the optional. A temporary copied into it would remove the
    // variable again when it was destroyed.
    if (c.environment) env.emplace("AVEXT", ext);
    std::vector<std::string> args = c.before;
    args.push_back("check");
    args.insert(args.end(), c.after.begin(), c.after.end());
    args.insert(args.end(), {"--format", "tsv", project});
    const auto r = runCommand(TAMREL_CLI, args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    if (*c.said) {
      EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("--var AVEXT="), std::string::npos) << "with the hint: " << r.err;
      // An unset variable has a state of its own, "unset", with an empty resolved column, so it
      // can be told from a missing file.
      EXPECT_NE(r.out.find("$AVEXT/dialog.avx\t\tunset\textension\n"), std::string::npos)
          << "not a file missing in the project's folder: " << r.out;
    }
    if (c.status == 0) {
#ifdef _WIN32
      const std::string extHere, homeHere;  // the system's own names are not shown there
#else
      // The value takes the place of $NAME and the rest of the path follows: with AVEXT=/t/ext,
      // "$AVEXT/dialog.avx" resolves to /t/ext/dialog.avx.
      const std::string extHere = ext + "/dialog.avx", homeHere = home;
#endif
      EXPECT_NE(r.out.find("$AVEXT/dialog.avx\t" + extHere + "\tfound\textension\n"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("$MYHOME\t" + homeHere + "\tfound\tdirectory\n"), std::string::npos) << r.out;
    }
  }
  // A malformed --var is a wrong argument; the project keeps "$NAME/..." as it was written.
  EXPECT_EQ(runCommand(TAMREL_CLI, {"check", "--var", "A-B=/x", project}).status, 2);
  // Without "=" there is a name but no value, which is a usage error like the bad name above.
  EXPECT_EQ(runCommand(TAMREL_CLI, {"check", "--var", "AVEXT", project}).status, 2);
  const std::string before = dir.read("p.apr");
  const auto r = runCommand(TAMREL_CLI, {"rewrite", "--var", "AVEXT=" + ext, project});
  EXPECT_LE(r.status, 1) << "written or needing no writing: " << r.err;
  EXPECT_EQ(dir.read("p.apr"), before);
}

// a.avx is named twice, in the header's Dependencies and in Ext.1, and data.dbf lies in the same
// folder without being an extension. b.avx shares the Dependencies line but lies in another
// folder, so a rule for c:/ext/ has to change half of that line and keep the other half.
TEST(CliExtensions, AMovedExtensionTakesTheHeadersEntryAlongAndNothingElse) {
  TempDir dir;
  const std::string header = "/3.2\r\n(ODB.1\r\n\tDependencies:\t\"c:/ext/a.avx\\nc:/other/b.avx\\n\"\r\n\tRoots:\t2\r\n)\r\n";
  const std::string body = "(Ext.1\r\n" + line("c:/ext/a.avx") + ")\r\n(Ext.2\r\n" + line("c:/other/b.avx") +
                           ")\r\n(FN.3\r\n" + line("c:/ext/data.dbf") + ")\r\n";
  const std::string original = header + body;
  const std::string project = dir.write("p.apr", original);

  // Without --extensions only the data file changes, and the message says nothing is wrong.
  auto r = runCommand(TAMREL_CLI, {"replace", "--dry-run", "c:/ext/", "d:/ext/", project});
  EXPECT_EQ(r.status, 0) << r.err;
  // One path is counted, data.dbf: a.avx also lies under c:/ext/ but is left out as an extension.
  EXPECT_NE(r.out.find("путей 1,"), std::string::npos) << r.out;

  // Only in extensions: the message says which and how to include them.
  r = runCommand(TAMREL_CLI, {"replace", "c:/other/", "d:/other/", project});
  // c:/other/ occurs only in b.avx, so without --extensions nothing can be replaced and the run
  // fails. The count in the message is 1 although the header names b.avx as well as Ext.2.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("только в путях расширений (.avx): 1; чтобы заменить и их, добавьте --extensions"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(dir.read("p.apr"), original);

  for (const bool map : {false, true}) {
    SCOPED_TRACE(map ? "--map" : "replace");
    // The round before has changed the project, so each round starts from the original bytes
    // again.
    dir.write("p.apr", original);
    // A rule is OLD, a tab and NEW on one line; this one says the same as the two arguments of the
    // plain replace, so both rounds must give the same result.
    const std::string rules = dir.write("rules.txt", "c:/ext/\td:/ext/\n");
    r = map ? runCommand(TAMREL_CLI, {"replace", "--extensions", "--map", rules, project})
            : runCommand(TAMREL_CLI, {"replace", "--extensions", "c:/ext/", "d:/ext/", project});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto changed = differingLines(original, dir.read("p.apr"));
    EXPECT_EQ(changed, (std::vector<std::string>{"\tDependencies:\t\"d:/ext/a.avx\\nc:/other/b.avx\\n\"\r",
                                                 "\tPath:\t\"d:/ext/a.avx\"\r", "\tPath:\t\"d:/ext/data.dbf\"\r"}));
  }
}

// ext exists but has no dialog.avx, and a file of that name lies in the searched folder. Even so
// find writes no rule for it, because the path starts with a variable, and with --extensions the
// entry counts as unresolved and the status is 1.
TEST(CliFind, AMissingExtensionNamedByAVariableIsSaidAndWithExtensionsLeftUnfound) {
  TempDir dir;
  dir.write("ext/other.avx", "x");
  dir.write("found/dialog.avx", "x");
  const std::string project =
      dir.write("p.apr", "/3.2\r\n(ODB.1\r\n\tDependencies:\t\"$AVEXT/dialog.avx\\n\"\r\n)\r\n(Ext.2\r\n" +
                             line("$AVEXT/dialog.avx") + ")\r\n");
  const std::string ext = "AVEXT=" + (dir.path() / "ext").generic_string();
  const std::string search = (dir.path() / "found").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool unset;  // the variable has no value
    int status;
  };
  // The "no value" row passes no --var, so it needs an environment in which AVEXT is not set.
  for (const Case& c : {Case{"looked for", {"--var", ext, "find", "--extensions", "--search", search, project}, false, 1},
                        Case{"no value", {"find", "--extensions", "--search", search, project}, true, 1},
                        // Without --extensions the extensions are out of the search: said, not failed.
                        Case{"not looked for", {"--var", ext, "find", "--search", search, project}, false, 0}}) {
    SCOPED_TRACE(c.name);
    const auto r = runCommand(TAMREL_CLI, c.args);
    EXPECT_EQ(r.status, c.status) << r.err << r.out;
    // The header and Ext.2 name the same path, and it is counted once.
    EXPECT_NE(r.out.find("с переменной в пути нет на месте: 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("#   $AVEXT/dialog.avx ("), std::string::npos) << r.out;
    // The note about the variable must be there when it has no value and must be absent when it
    // has one, so the two truth values are compared.
    EXPECT_EQ(r.out.find("(переменная не задана)") != std::string::npos, c.unset) << r.out;
    // The output of find is itself a file of rules. The lines that start with # are passed over by
    // parseMapping, so the extension can be reported there without becoming a rule.
    EXPECT_TRUE(parseMapping(r.out, kWindows1251).rules.empty()) << "no rule for a variable's path: " << r.out;
  }
}

// A bad file of rules is a wrong argument, status 2, and is refused before the project is written.
// Each message is checked for the number of the line at fault, counted from 1, except for the file
// with CR alone, which has no such lines to count.
TEST(CliMapping, AFileOfRulesThatContradictsItselfOrCannotBeReadIsRefusedNamingItsLines) {
  TempDir dir;
  const std::string original = line("c:/gis/a.shp") + line("z:/home/adrian/default_values.dbf");
  const std::string project = dir.write("p.apr", original);
  struct Case {
    const char* name;
    std::string rules;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"the same OLD with another NEW", "c:/gis/\td:/a/\nC:\\GIS\\\td:/b/\n", "строка 2: старый путь тот же, что в строке 1"},
      {"no NEW", "c:/gis/\t\n", "строка 1: нет нового пути"},
      {"a directory name ending in a space", "c:/gis/\td:/new /\n", "строка 1: в новом пути имя каталога \"new \""},
      {"a directory name ending in a dot", "c:/gis/\td:/new./x/\n", "строка 1: в новом пути имя каталога \"new.\""},
      {"CR alone ends the lines", "c:/gis/\td:/a/\rz:/\ty:/\r", "одним знаком CR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rules = dir.write("rules.txt", c.rules);
    const auto r = runCommand(TAMREL_CLI, {"replace", "--map", rules, project});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("p.apr"), original);
  }
  // The rule into a file name, and the counts: one entry each.
  const std::string rules = dir.write("rules.txt", "adrian/default\tsrv/default\nC:/GIS/\tE:/x/\n");
  const auto r = runCommand(TAMREL_CLI, {"replace", "--map", rules, project});
  EXPECT_EQ(r.status, 0) << r.err;
  // The first rule matches inside the path and ends in the middle of a file name: adrian/default
  // in z:/home/adrian/default_values.dbf becomes srv/default and _values.dbf stays. The second
  // matches c:/gis/ in spite of its capitals, and NEW is written with the case it was given.
  EXPECT_EQ(dir.read("p.apr"), line("E:/x/a.shp") + line("z:/home/srv/default_values.dbf"));
  EXPECT_NE(r.err.find("правило строки 1 (adrian/default -> srv/default): путей 1"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("правило строки 2 (C:/GIS/ -> E:/x/): путей 1"), std::string::npos) << r.err;
}

TEST(CliFind, AWorkDirectoryIsFoundByItsNameAndARuleThatWouldBreakAnEntryIsOnlyOffered) {
  TempDir dir;
  dir.write("disk/work/editor/roads.shp", "x");
  dir.write("disk/work/editor/roads.dbf", "x");
  dir.write("disk/far/adrian/default_values.dbf", "x");
  // rivers.shp is in two places: its directory has no rule of its own.
  dir.write("disk/one/maps/rivers.shp", "x");
  dir.write("disk/two/maps/rivers.shp", "x");
  // The directory is empty and its parent is in lower case, so C:/BASINS/data/ can be found by
  // directory name alone, whatever the case.
  std::filesystem::create_directories(dir.path() / "disk/basins/data");
  // The order matters: check numbers the entries from 1, and the expected table below names
  // default_values.dbf as 4 and rivers.shp as 6.
  const std::string p = dir.write("p.apr", line("z:/home/adrian/editor/roads.shp") + line("z:/home/adrian/editor/roads.dbf") +
                                               line("z:/home/adrian/editor") + line("z:/home/adrian/default_values.dbf") +
                                               line("C:/BASINS/data/") + line("z:/home/adrian/maps/rivers.shp"));
  const std::string disk = (dir.path() / "disk").generic_string();
  const auto found = runCommand(TAMREL_CLI, {"find", "--search", disk, p});
  // Reading the output back with the program's own parser shows which rules would really be
  // applied; offered ones are comments and do not appear.
  const ParsedMapping mapping = parseMapping(found.out, kWindows1251);
  ASSERT_TRUE(mapping.errors.empty()) << found.out;
  // editor/ goes with its files (its work directory with them); data/ is found by its name.
  // adrian/ would send maps/rivers.shp under disk/far/adrian/, where it is not: only offered.
  std::vector<std::string> rules;
  for (const MappingRule& rule : mapping.rules) rules.push_back(rule.oldPath + " -> " + rule.newPath);
  EXPECT_EQ(rules, (std::vector<std::string>{"z:/home/adrian/editor/ -> " + disk + "/work/editor/",
                                             "C:/BASINS/data/ -> " + disk + "/basins/data/"}))
      << found.out;
  EXPECT_NE(found.out.find("#   z:/home/adrian/maps/rivers.shp -> " + disk + "/far/adrian/maps/rivers.shp\n"),
            std::string::npos)
      << found.out;
  // The offered rule has the form of a real one, OLD, a tab and NEW, but stands behind "# ", so
  // replace does not apply it.
  EXPECT_NE(found.out.find("\n# z:/home/adrian/\t" + disk + "/far/adrian/\n"), std::string::npos) << found.out;
  EXPECT_EQ(found.status, 1) << "a directory is left unresolved: " << found.err;

  // Applied, the mapping leaves only the entry of the offered rule missing.
  const std::string rulesFile = dir.write("rules.txt", found.out);
  EXPECT_EQ(runCommand(TAMREL_CLI, {"replace", "--map", rulesFile, p}).status, 0);
  const auto checked = runCommand(TAMREL_CLI, {"check", "--missing", "--format", "tsv", p});
  EXPECT_EQ(checked.status, 1);
  // For a missing entry the resolved column is empty, hence the two tabs in a row before
  // "missing".
  EXPECT_EQ(checked.out, "project\tentry\tpath\tresolved\tstate\tkind\n" + p +
                            "\t4\tz:/home/adrian/default_values.dbf\t\tmissing\tdata\n" + p +
                            "\t6\tz:/home/adrian/maps/rivers.shp\t\tmissing\tdata\n")
      << checked.out;
  // The rule's OLD ends in a slash and this entry does not: z:/home/adrian/editor matches all the
  // same and is written back without a slash.
  EXPECT_NE(dir.read("p.apr").find(line(disk + "/work/editor")), std::string::npos) << "the work directory keeps its form";
}

// Folders are given in place of projects, and the status speaks for the whole run: a project
// without a match is no failure as long as another one has a match.
TEST(CliArchiveRuns, AProjectNoRuleTouchesIsLeftAloneAndAFolderSaysWhatItCannotDo) {
  TempDir dir;
  dir.write("new/roads.shp", "x");
  dir.write("arch/a.apr", line("c:/gis/roads.shp"));
  dir.write("arch/b.apr", line("e:/elsewhere/x.shp"));
  // generic_string gives no slash at the end, so one is added to let NEW end as OLD does.
  const std::string rules = dir.write("rules.txt", "c:/gis/\t" + (dir.path() / "new").generic_string() + "/\n");
  auto r = runCommand(TAMREL_CLI, {"replace", "--map", rules, "arch"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::saidBesidesSummary(r.err), "") << r.err;
  EXPECT_NE(r.err.find("arch/b.apr: путей изменено 0, ячеек SQL 0, скопировано файлов 0, нет на новом месте 0; без изменений"),
            std::string::npos)
      << r.err;
  // A backup would mean that the untouched project had been written.
  EXPECT_FALSE(dir.exists("arch/b.old"));
  // A mistyped OLD that touches no project at all fails the run.
  r = runCommand(TAMREL_CLI, {"replace", "c:/gsi/", "d:/", "arch"}, dir.path().string());
  // Neither of the two projects contains c:/gsi/, and the message gives their number.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("ничего не заменено ни в одном из проектов (2)"), std::string::npos) << r.err;

#ifndef _WIN32
  // A folder whose name Windows-1251 cannot hold, and a link to a project that is there too.
  const auto unnamable = dir.path() / "arch" / std::filesystem::u8path("\xC3\x9C" "bersicht");
  // The literal in the name is split because a hex escape takes as many hex digits as follow it,
  // and the b and e of "bersicht" would be read as part of \x9C.
  std::filesystem::create_directories(unnamable);
  std::ofstream(unnamable / "u.apr", std::ios::binary) << line("c:/gis/roads.shp");
  // The target is relative to the link's own directory, so it means arch/a.apr. The link's name
  // sorts ahead of a.apr, so taking whichever name comes first would report the wrong one.
  std::filesystem::create_symlink("a.apr", dir.path() / "arch/0-link.apr");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check", "arch"}, std::vector<std::string>{"replace", "--dry-run", "c:/", "d:/", "arch"}}) {
    SCOPED_TRACE(args[0]);
    r = runCommand(TAMREL_CLI, args, dir.path().string());
    // The folder that cannot be named fails the run with 3, even for check, where a missing file
    // such as b.apr's alone would give 1.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("arch/\xC3\x9C" "bersicht: в имени каталога есть символы, которых нет в кодировке Windows-1251"),
              std::string::npos)
        << r.err;
    EXPECT_EQ((r.out + r.err).find("0-link.apr"), std::string::npos) << "the project under its own name only: " << r.out;
  }
  // Windows-1252 has the letter Ü, so the folder can be named now and its u.apr is counted: a, b
  // and u make three, and the link adds nothing.
  r = runCommand(TAMREL_CLI, {"--codepage", "1252", "check", "arch"}, dir.path().string());
  EXPECT_NE(r.out.find("всего: проектов 3,"), std::string::npos) << r.out << r.err;
#endif
}

TEST(CliArchiveRuns, SharedOptionsComeBeforeTheCommandAndFindTakesDrives) {
#ifdef _WIN32
  GTEST_SKIP() << "drive letters are the system's own on Windows";
#endif
  TempDir dir;
  dir.write("mnt/c/gis/roads.shp", "x");
  dir.write("moved/lost.shp", "x");
  const std::string p = dir.write("p.apr", line("c:/gis/roads.shp") + line("c:/gis/lost.shp"));
  // A drive option is the letter, a colon, "=" and a folder: c:/gis/roads.shp is then looked for
  // as gis/roads.shp below mnt/c. lost.shp is not there, only in moved.
  const std::string drive = "c:=" + (dir.path() / "mnt/c").string();
  // --drive and --codepage stand before the command here and after it in the runs below; both
  // places are accepted.
  auto r = runCommand(TAMREL_CLI, {"--drive", drive, "--codepage", "1252", "check", "--format", "tsv", p});
  EXPECT_NE(r.out.find("c:/gis/roads.shp\t" + (dir.path() / "mnt/c/gis/roads.shp").string() + "\tfound"), std::string::npos)
      << r.out << r.err;
  r = runCommand(TAMREL_CLI, {"find", "--drive", drive, "--search", (dir.path() / "moved").string(), p});
  // roads.shp is found through the drive: only lost.shp's directory would move, and the rule
  // would send roads.shp where it is not.
  EXPECT_NE(r.out.find("#   c:/gis/roads.shp -> "), std::string::npos) << r.out << r.err;
  // The listing's own words in a code page that has no Cyrillic are English, not mojibake.
  r = runCommand(TAMREL_CLI, {"list", "--full", "--codepage", "1252", p});
  EXPECT_NE(r.out.find("\nProject\t"), std::string::npos) << r.out;
  r = runCommand(TAMREL_CLI, {"list", "--full", "--raw", "--codepage", "866", p});
  // With --raw the output is in the chosen code page, so the Russian word is converted to 866
  // before it is searched for.
  EXPECT_NE(r.out.find(*kCp866.fromUtf8("Проект")), std::string::npos) << r.out;
}

// find sees the place as a folder on disk, but the project should keep a drive path. A folder
// below a mapped one is therefore written with the drive letter, and the result has to survive
// replace and a last check.
TEST(CliFind, APlaceBelowAMappedDriveIsProposedOnThatDrive) {
#ifdef _WIN32
  GTEST_SKIP() << "drive letters are the system's own on Windows";
#endif
  TempDir dir;
  dir.write("disk/d/gis/roads.shp", "x");
  dir.write("disk/d/gis/roads.dbf", "x");
  dir.write("elsewhere/lost.dbf", "x");
  const std::string original = line("c:/old/roads.shp") + line("c:/old/roads.dbf") + line("c:/gone/lost.dbf");
  const std::string p = dir.write("p.apr", original);
  const std::string disk = (dir.path() / "disk/d").string();
  struct Case {
    const char* name;
    std::vector<std::string> drives;  // the --drive options
    std::string roads;                // the rule's NEW for c:/old/
  };
  // The second row names the same folder by way of "..", so mapped folders are not compared as
  // plain text, and the rule takes the letter as the option spells it. In the third, disk/d/gis
  // lies under both drives: the deeper mapping g: wins, and c:/old/ becomes g:/ rather than
  // d:/gis/.
  for (const Case& c : {Case{"the mapped folder", {"--drive", "d:=" + disk}, "d:/gis/"},
                        Case{"written with a closing slash and a detour", {"--drive", "D:=" + disk + "/../d/"}, "D:/gis/"},
                        Case{"the longest mapping", {"--drive", "d:=" + disk, "--drive", "g:=" + disk + "/gis"}, "g:/"}}) {
    SCOPED_TRACE(c.name);
    // replace has changed the project in the round before, so the old paths are put back for find
    // to work on.
    dir.write("p.apr", original);
    // Puts the row's drives in front of the command. check needs them as much as find does, since
    // the d:/ or g:/ paths written by replace lead nowhere without the mapping.
    auto with = [&](std::vector<std::string> args) {
      args.insert(args.begin(), c.drives.begin(), c.drives.end());
      return runCommand(TAMREL_CLI, args);
    };
    auto r = with({"find", "--search", disk, "--search", (dir.path() / "elsewhere").string(), p});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The line break in front makes sure that this is a rule in force and not one offered behind
    // "# ".
    EXPECT_NE(r.out.find("\nc:/old/\t" + c.roads + "\n"), std::string::npos) << r.out;
    // A place under no mapped folder stays as it is found.
    EXPECT_NE(r.out.find("\nc:/gone/\t" + (dir.path() / "elsewhere").generic_string() + "/\n"), std::string::npos) << r.out;
    const std::string rules = dir.write("rules.txt", r.out);
    r = with({"replace", "--map", rules, p});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(dir.read("p.apr").find(line(c.roads + "roads.shp")), std::string::npos) << dir.read("p.apr");
    r = with({"check", p});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
}

// The real projects, their data made under a fake root, moved to another directory and
// another disk: check, find, replace --map with find's mapping, and check again at zero.
TEST(CliMigration, RealProjectsMigrateToZeroMissingWithOnlyTheirPathsChanged) {
#ifdef _WIN32
  GTEST_SKIP() << "the old disks are mounted with --drive, a POSIX feature";
#endif
  const auto projects = test::realProjects();
  if (projects.empty()) GTEST_SKIP() << "the real projects are not beside the checkout";
  TempDir dir;
  // The work is done on copies, so the real projects stay as they are and can serve as the
  // originals in the comparison at the end.
  for (const auto& p : projects) dir.write("archive/" + p.filename().string(), readBytes(p));
  const std::string editor = "old/z/home/adrian/av/av_gis30/arcview/projects/editor/";
  // Three names with three extensions make nine files. Their content is a single letter, as the
  // runs look for files by name and do not read the data.
  for (const char* stem : {"polygon", "point", "polyline"})
    for (const char* ext : {".shp", ".shx", ".dbf"}) dir.write(editor + stem + ext, "x");
  std::filesystem::create_directories(dir.path() / "old/z/home/adrian/av/av_gis30/arcview/projects/splinepolylines");
  dir.write("old/z/home/adrian/default_values.dbf", "x");
  std::filesystem::create_directories(dir.path() / "old/c/BASINS/data");
  dir.write("old/c/BASINS/etc/Extensions/Models/b3mo_pload3.avx", "x");
  dir.write("old/c/ap/MonApp/av3tools/tools_getscripts/ave/SED_GetAVX.ave", "x");
  for (const char* e : {"dialog.avx", "scripttool-lite.avx", "dlogcore.___"}) dir.write(std::string("ext/av/") + e, "x");
  for (const char* e : {"gia_sedit.avx", "gia_ordner.avx"}) dir.write(std::string("ext/user/") + e, "x");
  std::filesystem::create_directories(dir.path() / "home");
  auto at = [&](const char* sub) { return (dir.path() / sub).string(); };
  // Both old disks and the three variables are fixed for the whole test. The data is moved away
  // from under these drives later, while the folders of the variables stay where they are.
  const std::vector<std::string> options = {"--drive", "z:=" + at("old/z"),  "--drive", "c:=" + at("old/c"),
                                            "--var",   "AVEXT=" + at("ext/av"), "--var", "USEREXT=" + at("ext/user"),
                                            "--var",   "HOME=" + at("home")};
  // Runs in the temporary directory, which is why archive, new, disk2 and map.txt can be given as
  // relative names.
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), options.begin(), options.end());
    return runCommand(TAMREL_CLI, args, dir.path().string());
  };
  // The starting point must be complete, 26 + 10 + 14 = 50 entries found, or the zero at the end
  // would say nothing about the migration.
  auto r = run({"check", "archive"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("всего: проектов 10, путей 50, есть 50, нет 0 (данных 26, каталогов 10, расширений 14)"),
            std::string::npos)
      << r.out;

  // rename does not create parent directories, so the new ones have to exist before the move.
  std::filesystem::create_directories(dir.path() / "new/Home");
  std::filesystem::create_directories(dir.path() / "disk2");
  std::filesystem::rename(dir.path() / "old/z/home/adrian", dir.path() / "new/Home/adrian");
  std::filesystem::rename(dir.path() / "old/c/BASINS", dir.path() / "disk2/BASINS");
  std::filesystem::rename(dir.path() / "old/c/ap", dir.path() / "disk2/ap");
  r = run({"check", "archive"});
  EXPECT_EQ(r.status, 1);

  // One of the moved files under BASINS is an extension, so find and replace both need
  // --extensions to reach zero missing.
  r = run({"find", "--extensions", "--search", "new", "--search", "disk2", "archive"});
  EXPECT_EQ(r.status, 0) << r.err;
  dir.write("map.txt", r.out);
  std::map<std::string, std::string> before;
  // Taken from the untouched originals and keyed by file name, which is also the name of the copy
  // under archive.
  for (const auto& p : projects) before[p.filename().string()] = readBytes(p);
  r = run({"replace", "--extensions", "--map", "map.txt", "archive"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = run({"check", "archive"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The total must still be 50: an entry lost in the rewriting would also bring the number of
  // missing ones to zero.
  EXPECT_NE(r.out.find("всего: проектов 10, путей 50, есть 50, нет 0"), std::string::npos) << r.out;
  int changedPaths = 0;
  for (const auto& [name, original] : before) {
    SCOPED_TRACE(name);
    for (const std::string& l : differingLines(original, dir.read("archive/" + name))) {
      EXPECT_TRUE(isPathLine(l)) << "only Path: lines change: " << l;
      ++changedPaths;
    }
  }
  // Of the 50 entries 34 change; the other 16 do not name moved data and keep their bytes.
  EXPECT_EQ(changedPaths, 34) << "every entry that names the moved data, and no other";
}

}  // namespace
}  // namespace tamrel

namespace tamrel {
namespace {

TEST(CliDamaged, AnSqlObjectCutOffByTheEndOfTheFileIsNamedWithItsLineBySaveAndByCheck) {
  test::TempDir dir;
  const std::string original = "/3.2\r\n(FN.1\r\n\tPath:\t\"c:/a.shp\"\r\n)\r\n(SQLtbl.2\r\n\tName:\t\"q\"\r\n"
                               "\tQuery:\t\"SELECT a FROM b\"\r\n";
  const std::string project = dir.write("p.apr", original);
  // c:/a.shp does match the rule, so the refusal comes from the damaged object and not from a lack
  // of anything to replace.
  auto r = test::runCommand(TAMREL_CLI, {"replace", "c:/", "d:/", project});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("объект SQL (SQLtbl.2 со строки 5 обрывается концом файла"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("p.apr"), original);
  // check writes nothing, so it goes through to its report and gives 1, where replace refuses with
  // 3; the message names the same object and line.
  r = test::runCommand(TAMREL_CLI, {"check", project});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("объект SQL (SQLtbl.2 со строки 5 обрывается концом файла, файл повреждён"), std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace tamrel
