// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/PathCharacters.h"

namespace tamrel {

// Scans from the front and stops at the first quote or control byte; a control byte without a name
// of its own is reported by its decimal number.
std::optional<Message> forbiddenPathCharacter(std::string_view text) {
  for (const char ch : text) {
    // As unsigned, bytes from 0x80 up stay above 0x20, so national letters pass.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"') return Message(MessageId::CharQuote);
    if (c == '\r') return Message(MessageId::CharCarriageReturn);
    if (c == '\n') return Message(MessageId::CharLineFeed);
    if (c == '\t') return Message(MessageId::CharTab);
    if (c < 0x20 || c == 0x7F) return Message(MessageId::CharControl).number(c);
  }
  return std::nullopt;
}

}  // namespace tamrel
