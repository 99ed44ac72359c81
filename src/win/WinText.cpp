// SPDX-License-Identifier: GPL-3.0-or-later
#include "WinText.h"

#include <windows.h>

#include "text/CodePages.h"

namespace tamrel::win {

namespace {
Language g_language = Language::Russian;
}

std::wstring wide(std::string_view utf8Text) {
  if (utf8Text.empty()) return {};
  const int size = static_cast<int>(utf8Text.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), size, out.data(), n);
  return out;
}

std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring fromProject(std::string_view bytes, const CodePage& codePage) {
  // Every byte has its code point (an undefined one its own number), all in the BMP.
  std::wstring out;
  out.reserve(bytes.size());
  for (const char byte : bytes) out.push_back(static_cast<wchar_t>(codePage.toUnicode(static_cast<unsigned char>(byte))));
  return out;
}

std::optional<std::string> toProject(std::wstring_view text, const CodePage& codePage) {
  // A lone surrogate would not survive UTF-8; it has no byte in any code page anyway.
  for (const wchar_t c : text)
    if (c >= 0xD800 && c <= 0xDFFF) return std::nullopt;
  return codePage.fromUtf8(utf8(text));
}

Language language() { return g_language; }
void setLanguage(Language lang) { g_language = lang; }

std::wstring crlf(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' || c == L'\n') {
      // A pair of different breaks is one break.
      const wchar_t other = c == L'\r' ? L'\n' : L'\r';
      if (i + 1 < text.size() && text[i + 1] == other) ++i;
      out += L"\r\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::wstring text(MessageId id) { return text(Message(id)); }
std::wstring text(const Message& message) { return crlf(wide(message.render(g_language))); }
std::wstring title(const Message& message) { return wide(message.renderTitle(g_language)); }

}  // namespace tamrel::win
