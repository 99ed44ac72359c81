// SPDX-License-Identifier: GPL-3.0-or-later
// --report FILE.html through the real binary: a dry run's report is the real run's apart from
// what says "written", every project text is decoded from its code page and escaped, the
// file needs nothing from outside, and refusals are in it with their reasons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "RunCommand.h"
#include "Scripted.h"
#include "text/CodePages.h"

namespace tamrel {
namespace {

namespace fs = std::filesystem;
using test::runCommand;
using test::TempDir;

// Makes one project entry in the form the program reads, ending in CR LF. The path goes in byte
// for byte, so a name outside ASCII must already be in the project's code page.
std::string line(const std::string& path) { return "\tPath:\t\"" + path + "\"\r\n"; }

// Binary mode keeps CR LF as it is on disk, so project bytes compare exactly. A file that cannot
// be opened gives an empty string, not an error, so callers test for emptiness where that matters.
std::string readNative(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The report without the lines that a dry run says otherwise: its title, the command, the
// run's id, and "would be written" for "written".
std::string sameApartFromWritten(std::string html) {
  std::string out;
  std::istringstream in(html);
  for (std::string l; std::getline(in, l);) {
    // rfind with position 0 matches at the line's start alone, so a line that merely contains one
    // of these texts is still compared. The paragraph marked "dry" is dropped as well.
    if (l.rfind("<title>", 0) == 0 || l.rfind("<p>Команда:", 0) == 0 || l.rfind("<p class=\"dry\">", 0) == 0 ||
        l.rfind("<p>Запуск ", 0) == 0)
      continue;
    // The real report goes through this too and comes out unchanged. Whatever remains must agree
    // line for line, in the same order.
    out += std::regex_replace(l, std::regex("был бы записан"), "записан") + "\n";
  }
  return out;
}

// What a report must never hold: a script, a resource fetched from elsewhere, markup from a name.
void expectSelfContained(const std::string& html) {
  // These are searched in the whole text, project names included, so test paths must not contain
  // them either.
  for (const char* banned : {"<script", "src=", "http:", "https:", "<link", "@import", "url("})
    EXPECT_EQ(html.find(banned), std::string::npos) << banned;
  // The doctype must be the very first bytes: a byte order mark or an empty line before it fails
  // here.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
}

TEST(CliReport, ADryRunsReportIsTheRealRunsApartFromWritten) {
  struct Case {
    const char* codePage;
    std::string dirUtf8;  // the data directory's name
    std::string shown;    // how the report must show it, escaped
  };
  // The names cover escaping alone, decoding alone and both together. In the last one "ö" is a
  // single byte in the project under 1252 but two in the UTF-8 report, and "&" must come out as
  // "&amp;".
  const std::vector<Case> cases = {
#ifdef _WIN32
      {"1251", "old &' x", "old &amp;&#39; x"},  // Windows allows no "<" or ">" in a name
#else
      {"1251", "old <&'>", "old &lt;&amp;&#39;&gt;"},
#endif
      {"1251", "Карта", "Карта"},
      {"1252", "Größe & Maß", "Größe &amp; Maß"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dirUtf8);
    TempDir dir;
    const test::ScopedStateFolder state(dir.path() / "state");
    // This result and the next are dereferenced unchecked, so each row needs a known code page
    // that can encode its directory name.
    const CodePage& cp = *CodePage::byNumber(std::stoi(c.codePage));
    const std::string dirBytes = *cp.fromUtf8(c.dirUtf8);
    // The folder is named through UTF-8 while the project holds the same name in code page bytes.
    // The entry is found on disk only if the program decodes it.
    fs::create_directories(dir.path() / "data" / fs::path(std::u8string(c.dirUtf8.begin(), c.dirUtf8.end())));
    // One byte of content, which is the size the report is expected to show below. lost.dbf is
    // deliberately not created, so each report has a found and a missing entry.
    std::ofstream(dir.path() / "data" / fs::path(std::u8string(c.dirUtf8.begin(), c.dirUtf8.end())) / "roads.shp") << "x";
    const std::string project = line("data/" + dirBytes + "/roads.shp") + line("data/" + dirBytes + "/lost.dbf") +
                                line("c:/elsewhere/kept.shp");
    std::ofstream(dir.path() / "p.apr", std::ios::binary) << project;
    const std::vector<std::string> args = {"replace", "--codepage", c.codePage, "--copy", "--yes"};
    // Both runs share the arguments and the working directory, where the relative paths are
    // resolved. They differ in --dry-run and the report's name alone.
    auto run = [&](bool dry, const char* report) {
      std::vector<std::string> a = args;
      if (dry) a.push_back("--dry-run");
      a.insert(a.end(), {"--report", report, "data/" + c.dirUtf8 + "/", "new/" + c.dirUtf8 + "/", "p.apr"});
      return runCommand(TAMREL_CLI, a, dir.path().string());
    };
    // The dry run must come first: the real one rewrites p.apr, and a run after it would no longer
    // find the OLD directory in the entries.
    const auto dry = run(true, "dry.html");
    EXPECT_EQ(readNative(dir.path() / "p.apr"), project) << "a dry run writes no project";
    const auto real = run(false, "real.html");
    // This rules out a rejected command line and no more. That the project was written is shown by
    // its changed bytes.
    EXPECT_NE(real.status, 2) << real.err;
    EXPECT_NE(readNative(dir.path() / "p.apr"), project) << real.err;
    const std::string dryHtml = readNative(dir.path() / "dry.html"), realHtml = readNative(dir.path() / "real.html");
    // Two missing reports would both read as empty and compare equal, so the test stops here
    // first.
    ASSERT_FALSE(dryHtml.empty()) << dry.err;
    ASSERT_FALSE(realHtml.empty()) << real.err;
    EXPECT_EQ(sameApartFromWritten(dryHtml), sameApartFromWritten(realHtml));
    EXPECT_NE(dryHtml.find("Пробный запуск"), std::string::npos);
    EXPECT_EQ(realHtml.find("Пробный запуск"), std::string::npos);
    EXPECT_NE(realHtml.find("tamrel-cli undo "), std::string::npos) << "the real run names its journal entry";
    for (const std::string* html : {&dryHtml, &realHtml}) {
      expectSelfContained(*html);
      // One string spans four cells, which ties the old path, new path, kind and state to the same
      // row. The dry run too must say "есть" for the file it would copy.
      EXPECT_NE(html->find("<td class=\"path\">data/" + c.shown + "/roads.shp</td><td class=\"path\">new/" + c.shown +
                           "/roads.shp</td><td>данные (shp)</td><td class=\"found\">есть</td>"),
                std::string::npos)
          << *html;
      EXPECT_NE(html->find("new/" + c.shown + "/lost.dbf</td><td>данные (dbf)</td><td class=\"missing\">нет</td>"),
                std::string::npos);
      EXPECT_EQ(html->find("kept.shp"), std::string::npos) << "an entry that did not change is not listed";
      // The number and its unit are joined by a no-break space, so an ordinary space would not
      // match.
      EXPECT_NE(html->find("<td class=\"num\">1\u00A0байт</td>"), std::string::npos) << "roads.shp and its size";
      EXPECT_NE(html->find("p.old</code></li>"), std::string::npos) << "the backup";
      // A name with nothing to escape, such as "Карта", rightly appears as it is, so the raw form
      // is banned just for names with "<".
      if (c.dirUtf8.find('<') != std::string::npos) {
        EXPECT_EQ(html->find(c.dirUtf8), std::string::npos) << "the name is never markup";
      }
    }
  }
}

TEST(CliReport, ARefusedProjectIsInTheReportWithItsReason) {
  TempDir dir;
  const test::ScopedStateFolder state(dir.path() / "state");
  dir.write("a.apr", line("c:/old/r.shp"));
  dir.write("b.apr", line("c:/old/s.shp"));
  // A file that nobody may write is not replaced, root's run included.
  fs::permissions(dir.path() / "b.apr", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto r = runCommand(TAMREL_CLI, {"replace", "--report", "r.html", "c:/old/", "d:/new/", "a.apr", "b.apr"},
                            dir.path().string());
  // Write access is given back before the checks, so nothing later meets a read-only file.
  fs::permissions(dir.path() / "b.apr", fs::perms::owner_all);
  // One refused project sets the status of the whole call, although a.apr was saved.
  EXPECT_EQ(r.status, 3) << r.err;
  const std::string html = readNative(dir.path() / "r.html");
  EXPECT_NE(html.find("<td class=\"refused\">не записан</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("b.apr) 70"), std::string::npos) << "the refusal and its failure number: " << html;
  EXPECT_NE(html.find("<li class=\"refused\">"), std::string::npos) << html;
  // The whole cell is matched because "записан" alone would also be found inside "не записан".
  EXPECT_NE(html.find("<td>записан</td>"), std::string::npos) << "a.apr";
}

// Each entry's kind is the one check gives it (its kind column), and an entry that begins with
// a variable is looked for where the variable says.
TEST(CliReport, CheckListsEveryEntryFoundOrNot) {
  TempDir dir;
  const test::ScopedStateFolder state(dir.path() / "state");
  dir.write("data/roads.shp", "x");
  dir.write("ext/tables.dbf", "x");
  struct Row {
    const char* path;
    const char* kind;       // in the report
    const char* checkKind;  // in check's TSV
    bool found;
  };
  // With AVEXT set to the ext folder, "$AVEXT/tables.dbf" leads to ext/tables.dbf, which exists,
  // while dialog.avx does not. "data/grid" has no extension and counts as a directory, and
  // "Tool.AVX" shows that the extension's case does not matter.
  const std::vector<Row> rows = {{"data/roads.shp", "данные (shp)", "data", true},
                                 {"data/lost.dbf", "данные (dbf)", "data", false},
                                 {"data/grid", "каталог", "directory", false},
                                 {"data/", "каталог", "directory", true},
                                 {"$AVEXT/dialog.avx", "расширение", "extension", false},
                                 {"ext/Tool.AVX", "расширение", "extension", false},
                                 {"$AVEXT", "каталог", "directory", true},
                                 {"$AVEXT/tables.dbf", "данные (dbf)", "data", true}};
  std::string text;
  for (const Row& row : rows) text += line(row.path);
  dir.write("p.apr", text);
  const std::string avext = "AVEXT=" + (dir.path() / "ext").string();
  const auto r = runCommand(TAMREL_CLI, {"check", "--var", avext, "--report", "c.html", "p.apr"}, dir.path().string());
  EXPECT_EQ(r.status, 1) << r.err;
  // The same check is run again as TSV, so the report's kinds are held against the program's other
  // output and not just against the table.
  const auto tsv = runCommand(TAMREL_CLI, {"check", "--var", avext, "--format", "tsv", "p.apr"}, dir.path().string());
  const std::string html = readNative(dir.path() / "c.html");
  expectSelfContained(html);
  for (const Row& row : rows) {
    EXPECT_NE(html.find(std::string("<td class=\"path\">") + row.path + "</td><td>" + row.kind + "</td><td class=\"" +
                        (row.found ? "found\">есть" : "missing\">нет") + "</td>"),
              std::string::npos)
        << row.path << "\n" << html;
    // The tabs on both sides make it a whole field: "data/" must not match inside
    // "data/roads.shp".
    const std::size_t at = tsv.out.find(std::string("\t") + row.path + "\t");
    ASSERT_NE(at, std::string::npos) << row.path << "\n" << tsv.out;
    const std::string tsvLine = tsv.out.substr(at, tsv.out.find('\n', at) - at);
    // The kind is read as the last column, so a column added after it would break this comparison.
    EXPECT_EQ(tsvLine.substr(tsvLine.rfind('\t') + 1), row.checkKind) << tsvLine;
  }
  EXPECT_EQ(html.find("journal"), std::string::npos);
}

TEST(CliReport, AReportThatCannotBeWrittenIsSaidAndTheProjectStaysWritten) {
  TempDir dir;
  const test::ScopedStateFolder state(dir.path() / "state");
  dir.write("p.apr", line("c:/old/r.shp"));
  const auto r = runCommand(TAMREL_CLI, {"replace", "--report", "no/such/dir/r.html", "c:/old/", "d:/new/", "p.apr"},
                            dir.path().string());
  // The failed report gives status 1, yet the replacement stands, as the project's new path shows.
  // The runs below start from that d:/new/ path.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("отчёт не записан"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("p.apr"), line("d:/new/r.shp"));
  EXPECT_EQ(runCommand(TAMREL_CLI, {"replace", "--report"}, dir.path().string()).status, 2);
  // A report is never written over a project or another file that is no report.
  dir.write("notes.txt", "mine");
  // "P.APR" is the project itself where file names ignore case, and a separate name elsewhere.
  for (const char* target : {"p.apr", "P.APR", "notes.txt"}) {
    const auto refused =
        runCommand(TAMREL_CLI, {"replace", "--report", target, "d:/new/", "e:/x/", "p.apr"}, dir.path().string());
    // Losing the report does not stop the replacement, so the project ends at e:/x/. Once that is
    // done, later runs in the loop find no d:/new/ left, hence a check for any failure status and
    // not an exact one.
    EXPECT_GE(refused.status, 1) << target << ": " << refused.err;
  }
  EXPECT_EQ(dir.read("p.apr"), line("e:/x/r.shp"));
  EXPECT_EQ(dir.read("notes.txt"), "mine");
}

}  // namespace
}  // namespace tamrel
