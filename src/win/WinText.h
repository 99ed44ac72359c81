// SPDX-License-Identifier: GPL-3.0-or-later
// Texts between the program's forms and the ones Windows takes: UTF-8 and the project's
// bytes (in its code page) to UTF-16 and back, the catalog's texts in the window's language,
// and the boxes' LF CR line breaks as Windows draws them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/Messages.h"

namespace tamrel {
class CodePage;
}

namespace tamrel::win {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view text);

// The project's bytes as UTF-16; back, nothing when a character has no byte in the code page.
std::wstring fromProject(std::string_view bytes, const CodePage& codePage);
std::optional<std::string> toProject(std::wstring_view text, const CodePage& codePage);

// The window's language: Russian unless "--lang en" or the setting says otherwise.
Language language();
void setLanguage(Language language);

// A catalog text and a message in the window's language, with CR LF line breaks.
std::wstring text(MessageId id);
std::wstring text(const Message& message);
std::wstring title(const Message& message);
// Any mix of LF, CR, LF CR and CR LF as CR LF.
std::wstring crlf(std::wstring_view text);

}  // namespace tamrel::win
