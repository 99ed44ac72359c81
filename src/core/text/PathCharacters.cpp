#include "text/PathCharacters.h"

#include "text/CodePage.h"

namespace tamrel {

std::string forbiddenPathCharacter(std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"') return cp1251::ru("символ \" (кавычка)");
    if (c == '\r') return cp1251::ru("символ CR (возврат каретки)");
    if (c == '\n') return cp1251::ru("символ LF (перевод строки)");
    if (c == '\t') return cp1251::ru("символ TAB (табуляция)");
    if (c < 0x20 || c == 0x7F) return cp1251::ru("управляющий символ с кодом ") + std::to_string(c);
  }
  return {};
}

}  // namespace tamrel
