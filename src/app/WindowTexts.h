// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own captions, tooltips, tab names, column headers and dialog texts in the
// window's language: the Russian text is the program's caption and the key of its English
// one, so that in Russian every caption stays exactly what it always was.
#pragma once

#include <QString>

#include "text/Messages.h"

namespace tamrel::gui {

Language windowLanguage();
void setWindowLanguage(Language language);

// A caption (UTF-8, Russian) in the window's language; a caption the table lacks stays Russian.
QString caption(const char* russianUtf8);
// A catalog text in the window's language.
QString caption(MessageId id);
QString caption(const Message& message);
QString caption(const QString& russian);
// Whether the table has an English text for this caption.
bool hasEnglishCaption(const QString& russian);

// The language the window starts in: `--lang CODE` taken out of the arguments when present,
// else the "language" setting of the program's settings, else Russian. An unknown code is
// Russian too.
Language startLanguage(QStringList& arguments);

}  // namespace tamrel::gui
