// SPDX-License-Identifier: GPL-3.0-or-later
// The message catalog: every name has both texts with the same places, and a message renders
// its arguments into them, the project texts read in the message's code page.
#include <gtest/gtest.h>

#include <set>

#include "Scripted.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/Messages.h"

namespace tamrel {
namespace {

TEST(Messages, EveryNameHasARussianAndAnEnglishTextWithTheSamePlaces) {
  std::set<std::string_view> names;
  for (int i = 0; i < kMessageCount; ++i) {
    const MessageText& t = catalogEntry(static_cast<MessageId>(i));
    EXPECT_EQ(static_cast<int>(t.id), i);
    EXPECT_TRUE(names.insert(t.name).second) << "two entries named " << t.name;
    EXPECT_FALSE(t.russian.empty()) << t.name;
    EXPECT_FALSE(t.english.empty()) << t.name;
    EXPECT_EQ(placesOf(t.russian), placesOf(t.english)) << t.name;
    // Places are numbered from one without gaps, so that no argument is silently left out.
    const auto places = placesOf(t.russian);
    for (std::size_t k = 0; k < places.size(); ++k) EXPECT_EQ(places[k], static_cast<int>(k) + 1) << t.name;
    // The Russian text fits the code page of the boxes; an English text is plain ASCII,
    // readable on any terminal.
    EXPECT_TRUE(cp1251::fromUtf8(t.russian).has_value()) << t.name;
    for (char c : t.english) EXPECT_LT(static_cast<unsigned char>(c), 0x80u) << t.name;
  }
}

TEST(Messages, ArgumentsGoIntoTheirPlaces) {
  Failure missing(76, Message(MessageId::FailPathNotFound).text("d:/x"), "FileSystem");
  struct Case {
    const char* name;
    Message message;
    std::string russian, english;
  };
  const std::vector<Case> cases = {
      {"a project text", Message(MessageId::OpenFileNotFound).text(test::cp("c:/Дороги.apr")),
       "Файл\n\rc:/Дороги.apr\n\rне найден", "File\n\rc:/Дороги.apr\n\rnot found"},
      {"a place used twice", Message(MessageId::RefusalTooManyPathLines).number(40000).number(32000),
       "В проекте 40000 строк Path:, а программа держит не больше 32000.\n\rПоказаны первые 32000; сохранить этот "
       "проект нельзя.",
       "The project has 40000 Path: lines, and the program holds no more than 32000.\n\rThe first 32000 are shown; "
       "this project cannot be saved."},
      {"a nested catalog text", Message(MessageId::PathHasForbiddenCharacter).part(Message(MessageId::FieldNewPath)).text("X"),
       "Новый путь содержит X, которого не может быть в пути проекта.\n\rЗамена не сделана.",
       "New path contains X, which a project path cannot hold.\n\rNothing was replaced."},
      {"a failure made by the program", Message(MessageId::OpenCannotRead).text("p.apr").failure(missing),
       "Не удается прочитать проект\n\rp.apr\n\rПуть не найден (d:/x)",
       "Cannot read the project\n\rp.apr\n\rPath not found (d:/x)"},
      {"a list", Message(MessageId::UnwrittenSqlPaths).lines({"a", "b"}),
       "Эти пути стоят внутри объектов SQL, их строки записаны без изменений:\n\ra\n\rb",
       "These paths stand inside SQL objects; their lines were written unchanged:\n\ra\n\rb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.message.render(Language::Russian), c.russian) << c.name;
    EXPECT_EQ(c.message.render(Language::English), c.english) << c.name;
    // The Windows-1251 bytes are the Russian text: what a failure's description holds.
    EXPECT_EQ(c.message.bytes(), cp1251::ru(c.russian)) << c.name;
  }
  EXPECT_EQ(missing.description, cp1251::ru("Путь не найден (d:/x)"));
}

TEST(Messages, ProjectTextsAreReadInTheMessagesCodePage) {
  Message m(MessageId::OpenFileNotFound);
  m.text("Stra\xDF" "e.apr");
  EXPECT_EQ(m.render(Language::English), "File\n\rStraЯe.apr\n\rnot found");
  m.in(kWindows1252);
  EXPECT_EQ(m.render(Language::English), "File\n\rStraße.apr\n\rnot found");
  // The workspace stamps its own code page on what it asks.
  test::Harness h;
  h.ws.setCodePage(kWindows1252);
  h.ws.ask(Message(MessageId::OpenFileNotFound).text("Stra\xDF" "e.apr"), Buttons::Ok, Icon::None);
  ASSERT_EQ(h.prompter.asked.size(), 1u);
  EXPECT_EQ(h.prompter.asked[0].text, "Файл\n\rStraße.apr\n\rне найден");
}

TEST(Messages, TitlesAndLanguageCodes) {
  EXPECT_EQ(Message(MessageId::SaveQuestion).renderTitle(Language::Russian), "Tamrel");
  EXPECT_EQ(Message(MessageId::CopyFailed, MessageId::TitleError).renderTitle(Language::Russian), "Ошибка");
  EXPECT_EQ(Message(MessageId::CopyFailed, MessageId::TitleError).renderTitle(Language::English), "Error");
  Language l = Language::English;
  EXPECT_TRUE(parseLanguage("ru", l));
  EXPECT_EQ(l, Language::Russian);
  EXPECT_TRUE(parseLanguage("en", l));
  EXPECT_EQ(l, Language::English);
  EXPECT_FALSE(parseLanguage("de", l));
  EXPECT_EQ(l, Language::English);
}

}  // namespace
}  // namespace tamrel
