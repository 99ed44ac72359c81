// SPDX-License-Identifier: GPL-3.0-or-later
// tamrel-cli --lang: the catalog's messages on stderr in the chosen language, the same
// outcome and the same files whatever the language.
#include <gtest/gtest.h>

#include "RunCommand.h"
#include "Scripted.h"

namespace tamrel {
namespace {

using test::runCommand;
using test::TempDir;

// Every case runs three times in one directory: with no --lang, with --lang en and with --lang=ru.
// A case must therefore leave p.apr as it found it, since the later runs read the same file. It
// must not save either, because the summary of a journalled save names a run id that differs from
// run to run, and the two Russian outputs are compared whole.
TEST(CliLanguage, MessagesFollowTheLanguage) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // run in a directory holding p.apr and sub/
    std::string russian, english;   // a line of stderr in each language
    // One value serves all languages: in these cases 2 is a command line that cannot be used, 3 a
    // request refused or without effect, 0 success.
    int status;
  };
  // The counts in the last case follow from the one-path project written below: c:/data/a.shp
  // becomes d:/gis/a.shp, so one path changes, and it counts as missing at the new place because
  // no such file is there. Changing that project means changing these lines.
  const std::vector<Case> cases = {
      {"a missing project", {"list", "missing.apr"}, "Tamrel: Файл missing.apr не найден",
       "Tamrel: File missing.apr not found", 3},
      {"a directory as the -o target", {"rewrite", "-o", "sub", "p.apr"},
       "SaveAs: Ошибка доступа к пути/файлу: это каталог (sub)", "Save As: Path/file access error: this is a directory (sub)",
       3},
      {"an existing -o target without --yes",
       {"rewrite", "-o", "p.apr", "p.apr"}, "SaveAs: Файл существует", "Save As: The file exists", 3},
      // tamrel-cli's own lines: diagnostics of the arguments and the per-project summary.
      {"an unknown option", {"list", "--bogus", "p.apr"}, "tamrel-cli list: неизвестный ключ --bogus",
       "tamrel-cli list: unknown option --bogus", 2},
      {"an unknown code page", {"list", "--codepage", "1", "p.apr"},
       "tamrel-cli list: неизвестная кодовая страница \"1\" (можно 1250, 1251, 1252, 1253, 1254, 1257, 866)",
       "tamrel-cli list: unknown code page \"1\" (possible: 1250, 1251, 1252, 1253, 1254, 1257, 866)", 2},
      {"a malformed drive", {"check", "--drive", "c=/x", "p.apr"},
       "tamrel-cli check: --drive ждёт БУКВА:=КАТАЛОГ, например c:=/mnt/c, указано \"c=/x\"",
       "tamrel-cli check: --drive expects LETTER:=DIR, for example c:=/mnt/c, given \"c=/x\"", 2},
      {"a path with a quote", {"replace", "c:/data/", "d:/\"x", "p.apr"},
       "tamrel-cli replace: новый путь содержит символ \" (кавычка), которого не может быть в пути проекта",
       "tamrel-cli replace: the new path contains the character \" (double quote), which a project path cannot hold", 2},
      {"a replacement that touches nothing", {"replace", "x:/none/", "d:/gis/", "p.apr"},
       "p.apr: ничего не заменено. Проект не записан.", "p.apr: nothing was replaced. The project was not written.", 3},
      {"the summary of a replacement", {"replace", "--dry-run", "c:/data/", "d:/gis/", "p.apr"},
       "tamrel-cli replace: итог: p.apr: путей изменено 1, ячеек SQL 0, скопировано файлов 0, нет на новом месте 1; был бы записан",
       "tamrel-cli replace: summary: p.apr: paths changed 1, SQL cells 0, files copied 0, missing at the new place 1; would be written",
       0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("p.apr", "/3.0\r\n(FN.1\r\n\tPath:\t\"c:/data/a.shp\"\r\n)\r\n");
    std::filesystem::create_directory(dir.path() / "sub");
    const auto ru = runCommand(TAMREL_CLI, c.args, dir.path().string());
    // The language goes before the command name, which is the first element of args.
    std::vector<std::string> en = {"--lang", "en"};
    en.insert(en.end(), c.args.begin(), c.args.end());
    const auto english = runCommand(TAMREL_CLI, en, dir.path().string());
    // The joined spelling with = is used here, so both ways of giving the option are covered.
    std::vector<std::string> explicitRu = {"--lang=ru"};
    explicitRu.insert(explicitRu.end(), c.args.begin(), c.args.end());
    const auto russian = runCommand(TAMREL_CLI, explicitRu, dir.path().string());
    // The expected text is searched for, not compared, so stderr may hold other lines around it.
    EXPECT_NE(ru.err.find(c.russian), std::string::npos) << c.name << "\n" << ru.err;
    EXPECT_NE(english.err.find(c.english), std::string::npos) << c.name << "\n" << english.err;
    // Russian is what a run without --lang must print, byte for byte.
    EXPECT_EQ(russian.err, ru.err) << c.name;
    EXPECT_EQ(ru.status, c.status) << c.name;
    EXPECT_EQ(english.status, c.status) << c.name;
  }
}

// An English replacement without --yes still saves, says nothing beyond its summary and keeps the
// old bytes in p.old. The new prefix has no trailing slash while the old one has, yet
// c:/data/a.shp must come out as d:/gis/a.shp, not d:/gisa.shp.
TEST(CliLanguage, TheSaveQuestionIsAnsweredInEnglishToo) {
  TempDir dir;
  const std::string project = "/3.0\r\n(FN.1\r\n\tPath:\t\"c:/data/a.shp\"\r\n)\r\n";
  dir.write("p.apr", project);
  const auto r = runCommand(TAMREL_CLI, {"--lang", "en", "replace", "c:/data/", "d:/gis", "p.apr"},
                            dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::saidBesidesSummary(r.err), "");
  EXPECT_NE(dir.read("p.apr").find("d:/gis/a.shp"), std::string::npos);
  EXPECT_EQ(dir.read("p.old"), project);
}

// Under --lang en no Russian word is left in what any command prints about an ASCII project.
TEST(CliLanguage, EnglishEverywhere) {
  // Successful commands and misused ones are mixed on purpose, and the exit status is not checked:
  // only the language of the output counts.
  const std::vector<std::vector<std::string>> runs = {
      {"check", "p.apr"},
      {"check", "--format", "tsv", "p.apr"},
      {"check", "--var", "AVEXT=/nowhere", "q.apr"},
      {"check", "--format"},
      {"list"},
      {"list", "p.apr", "p.apr"},
      {"sql", "p.apr", "p.apr"},
      {"replace", "--dry-run", "c:/data/", "d:/gis/", "p.apr"},
      {"replace", "--dir", "c:/none/", "d:/gis/", "p.apr"},
      {"replace", "-j", "0", "c:/data/", "d:/gis/", "p.apr"},
      {"replace", "c:/data/", "d:/gis/", "p.apr", "q.apr"},
      {"replace", "--map", "missing.map", "p.apr"},
      {"replace", "--prefix", "a", "b", "p.apr"},
      {"rewrite", "-o", "a.apr", "-o", "b.apr", "p.apr"},
      {"rewrite", "-o", "a.apr", "p.apr", "q.apr"},
      {"sql-replace", "x"},
      {"find", "p.apr"},
      {"find", "--search", ".", "--depth", "-1", "p.apr"},
      {"find", "--search", ".", "p.apr", "q.apr"},
      {"find", "--search", ".", "--apply", "p.apr"},
      {"list", "sub"},
      {"nonsense"},
  };
  // Each run gets a fresh directory, as some of them may write the projects. Both projects must
  // stay ASCII, or a byte echoed from a path could be taken for a Russian letter.
  for (const auto& args : runs) {
    TempDir dir;
    dir.write("p.apr", "/3.0\r\n(FN.1\r\n\tPath:\t\"c:/data/a.shp\"\r\n)\r\n");
    dir.write("q.apr", "/3.0\r\n(FN.1\r\n\tPath:\t\"$AVEXT/b.avx\"\r\n)\r\n(FN.2\r\n\tPath:\t\"$NOPE/c.shp\"\r\n)\r\n");
    std::filesystem::create_directory(dir.path() / "sub");
    std::vector<std::string> en = {"--lang", "en"};
    en.insert(en.end(), args.begin(), args.end());
    const auto r = runCommand(TAMREL_CLI, en, dir.path().string());
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    // Cyrillic letters are two bytes in UTF-8 that start with 0xD0 or 0xD1.
    for (const std::string* out : {&r.out, &r.err})
      EXPECT_EQ(out->find_first_of("\xD0\xD1"), std::string::npos) << joined << "\n" << *out;
    // A silent run would pass the search above without proving anything, so at least one stream
    // must hold text.
    EXPECT_FALSE(r.out.empty() && r.err.empty()) << joined;
  }
}

// Three command lines end alike: a language that is not known, an option without its value, and a
// valid language with no command after it.
TEST(CliLanguage, AnUnknownLanguageIsAUsageError) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--lang", "de", "list", "p.apr"}, {"--lang"}, {"--lang", "en"}}) {
    // No project is set up. Status 2, not the 3 of a missing project, shows that the language is
    // judged before p.apr is looked for.
    const auto r = runCommand(TAMREL_CLI, args);
    // The argument count tells the cases apart in a failure: 4, 1 or 2.
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_FALSE(r.err.empty());
  }
}

}  // namespace
}  // namespace tamrel
