// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/Messages.h"

#include <algorithm>

#include "text/CodePage.h"
#include "text/CodePages.h"
#include "text/Failure.h"

namespace tamrel {

namespace {

// The texts' line break between the items of a list argument.
constexpr std::string_view kBoxLineBreak = "\n\r";

// Walks a text, giving the pieces between places to `literal` and each place's number to
// `place`. A brace not followed by a digit and a closing brace is an ordinary character.
template <typename Literal, typename Place>
void walk(std::string_view text, Literal&& literal, Place&& place) {
  // The range from `from` to i is text not yet handed out. With "a{1}b" the match at i = 1 gives
  // "a" and place 1 and sets from to 4; the loop's own ++i then goes on at 4, and "b" is left for
  // the last call.
  std::size_t from = 0;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '{' && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}') {
      literal(text.substr(from, i - from));
      place(text[i + 1] - '0');
      from = i + 3;
      i += 2;
    }
  }
  // The remainder is handed over even when it is empty, so a text without places arrives as one
  // literal.
  literal(text.substr(from));
}

}  // namespace

// The code page is held by pointer and not owned: an object given to in() must outlive the message
// and its copies.
Message::Message(MessageId id, MessageId title) : m_id(id), m_title(title), m_codePage(&kWindows1251) {}

Message& Message::text(std::string projectText) {
  // An argument's position in m_args is its place number, so the order of the calls decides what
  // {1} and {2} show.
  m_args.push_back({Arg::Kind::Text, std::move(projectText), {}, nullptr});
  return *this;
}

Message& Message::utf8(std::string text) {
  m_args.push_back({Arg::Kind::Utf8, std::move(text), {}, nullptr});
  return *this;
}

Message& Message::number(std::int64_t value) {
  m_args.push_back({Arg::Kind::Number, std::to_string(value), {}, nullptr});
  return *this;
}

Message& Message::part(Message nested) {
  // The nested message is shared as const, so copies of the outer message point to the same part
  // and cannot change it.
  m_args.push_back({Arg::Kind::Part, {}, {}, std::make_shared<const Message>(std::move(nested))});
  return *this;
}

Message& Message::failure(const Failure& f) {
  // A failure that carries a message stays translatable as a nested part; otherwise its
  // description goes in as project bytes, the same in both languages.
  if (f.message) {
    m_args.push_back({Arg::Kind::Part, {}, {}, f.message});
    return *this;
  }
  return text(f.description);
}

Message& Message::lines(std::vector<std::string> texts) {
  m_args.push_back({Arg::Kind::Lines, {}, std::move(texts), nullptr});
  return *this;
}

std::string Message::render(Language language) const { return renderIn(language, *m_codePage); }

std::string Message::renderTitle(Language language) const {
  const MessageText& t = catalogEntry(m_title);
  return std::string(language == Language::English ? t.english : t.russian);
}

std::string Message::renderIn(Language language, const CodePage& codePage) const {
  const MessageText& t = catalogEntry(m_id);
  std::string out;
  walk(
      language == Language::English ? t.english : t.russian, [&](std::string_view s) { out += s; },
      [&](int place) {
        // Places count from 1, so {1} reads m_args[0]. With two arguments {3} adds nothing, and an
        // argument that the text has no place for is not shown.
        if (place > static_cast<int>(m_args.size())) return;
        const Arg& a = m_args[static_cast<std::size_t>(place - 1)];
        switch (a.kind) {
          case Arg::Kind::Text: out += codePage.toUtf8(a.text); break;
          case Arg::Kind::Utf8: out += a.text; break;
          case Arg::Kind::Number: out += a.text; break;
          // The outermost message's code page is passed down; the part's own m_codePage is not
          // consulted.
          case Arg::Kind::Part: out += a.part->renderIn(language, codePage); break;
          case Arg::Kind::Lines:
            for (const std::string& line : a.lines) {
              // The break comes before each item, the first included, so the list starts on a new
              // line and an empty list adds nothing.
              out += kBoxLineBreak;
              out += codePage.toUtf8(line);
            }
            break;
        }
      });
  return out;
}

std::string Message::bytes() const {
  std::string out;
  // The conversions run opposite to renderIn: catalog literals and Utf8 arguments are turned from
  // UTF-8 into Windows-1251, while project texts pass through untouched, whatever the message's
  // code page.
  walk(
      catalogEntry(m_id).russian, [&](std::string_view s) { out += cp1251::ru(s); },
      [&](int place) {
        if (place > static_cast<int>(m_args.size())) return;
        const Arg& a = m_args[static_cast<std::size_t>(place - 1)];
        switch (a.kind) {
          case Arg::Kind::Text:
          case Arg::Kind::Number: out += a.text; break;
          case Arg::Kind::Utf8: out += cp1251::ru(a.text); break;
          case Arg::Kind::Part: out += a.part->bytes(); break;
          case Arg::Kind::Lines:
            for (const std::string& line : a.lines) {
              out += kBoxLineBreak;
              out += line;
            }
            break;
        }
      });
  return out;
}

std::vector<int> placesOf(std::string_view text) {
  std::vector<int> places;
  walk(text, [](std::string_view) {}, [&](int place) { places.push_back(place); });
  // std::unique drops only equal neighbours, so the sort must come first: "{2} {1} {2}" gives 1,
  // 2.
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  return places;
}

bool parseLanguage(std::string_view code, Language& language) {
  // The comparison is exact, so "EN" is refused, and a refused code leaves `language` as it was.
  if (code == "ru") language = Language::Russian;
  else if (code == "en") language = Language::English;
  else return false;
  return true;
}

}  // namespace tamrel
