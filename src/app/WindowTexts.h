// SPDX-License-Identifier: GPL-3.0-or-later
// The window's language and its texts: every caption, tooltip, tab name, column header and
// dialog text is a named entry of the program's message catalog, shown in that language.
#pragma once

#include <QString>

#include "text/Messages.h"

namespace tamrel::gui {

Language windowLanguage();
void setWindowLanguage(Language language);

// A catalog text in the window's language.
QString caption(MessageId id);
QString caption(const Message& message);

// The language the window starts in: `--lang CODE` taken out of the arguments when present,
// else the "language" setting of the program's settings, else Russian. An unknown code is
// Russian too.
Language startLanguage(QStringList& arguments);

}  // namespace tamrel::gui
