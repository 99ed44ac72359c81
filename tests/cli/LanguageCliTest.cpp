// tamrel-cli --lang: the catalog's messages on stderr in the chosen language, the same
// outcome and the same files whatever the language.
#include <gtest/gtest.h>

#include "RunCommand.h"
#include "Scripted.h"

namespace tamrel {
namespace {

using test::runCommand;
using test::TempDir;

TEST(CliLanguage, MessagesFollowTheLanguage) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // run in a directory holding p.apr and sub/
    std::string russian, english;   // a line of stderr in each language
    int status;
  };
  const std::vector<Case> cases = {
      {"a missing project", {"list", "missing.apr"}, "Tamrel: Файл missing.apr не найден",
       "Tamrel: File missing.apr not found", 3},
      {"a directory as the -o target", {"rewrite", "-o", "sub", "p.apr"},
       "SaveAs: Ошибка доступа к пути/файлу: это каталог (sub)", "Save As: Path/file access error: this is a directory (sub)",
       3},
      {"an existing -o target without --yes",
       {"rewrite", "-o", "p.apr", "p.apr"}, "SaveAs: Файл существует", "Save As: The file exists", 3},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("p.apr", "/3.0\r\n(FN.1\r\n\tPath:\t\"c:/data/a.shp\"\r\n)\r\n");
    std::filesystem::create_directory(dir.path() / "sub");
    const auto ru = runCommand(TAMREL_CLI, c.args, dir.path().string());
    std::vector<std::string> en = {"--lang", "en"};
    en.insert(en.end(), c.args.begin(), c.args.end());
    const auto english = runCommand(TAMREL_CLI, en, dir.path().string());
    std::vector<std::string> explicitRu = {"--lang=ru"};
    explicitRu.insert(explicitRu.end(), c.args.begin(), c.args.end());
    const auto russian = runCommand(TAMREL_CLI, explicitRu, dir.path().string());
    EXPECT_NE(ru.err.find(c.russian), std::string::npos) << c.name << "\n" << ru.err;
    EXPECT_NE(english.err.find(c.english), std::string::npos) << c.name << "\n" << english.err;
    EXPECT_EQ(russian.err, ru.err) << c.name;
    EXPECT_EQ(ru.status, c.status) << c.name;
    EXPECT_EQ(english.status, c.status) << c.name;
  }
}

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

TEST(CliLanguage, AnUnknownLanguageIsAUsageError) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--lang", "de", "list", "p.apr"}, {"--lang"}, {"--lang", "en"}}) {
    const auto r = runCommand(TAMREL_CLI, args);
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_FALSE(r.err.empty());
  }
}

}  // namespace
}  // namespace tamrel
