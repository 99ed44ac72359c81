// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTexts.h"

#include <QStringList>

#include "QtSettingsStore.h"

namespace tamrel::gui {

namespace {

// Holds the window's language and renders catalog messages in it. startLanguage() only finds the
// language; it takes effect once the caller passes it to setWindowLanguage(), and captions
// rendered before that keep their old language.
Language g_language = Language::Russian;

}  // namespace

Language windowLanguage() { return g_language; }
void setWindowLanguage(Language language) { g_language = language; }

QString caption(MessageId id) { return caption(Message(id)); }

QString caption(const Message& message) { return QString::fromStdString(message.render(g_language)); }

Language startLanguage(QStringList& arguments) {
  Language language = windowSettings().language();
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    QString code;
    // A "--lang" that is the last argument has no value, matches neither branch and stays in the
    // list.
    if (arguments[i] == QStringLiteral("--lang") && i + 1 < arguments.size()) {
      code = arguments[i + 1];
      arguments.remove(i, 2);
    } else if (arguments[i].startsWith(QStringLiteral("--lang="))) {
      code = arguments[i].mid(7);
      arguments.remove(i);
    } else {
      continue;
    }
    Language chosen = Language::Russian;
    parseLanguage(code.toStdString(), chosen);
    language = chosen;
    // The first option found decides; a later one is left among the arguments.
    break;
  }
  return language;
}

}  // namespace tamrel::gui
