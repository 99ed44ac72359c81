// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1251, the code page of the projects' bytes: decoding to Unicode, encoding from
// UTF-8 (refusing what the code page cannot hold), upper-casing one byte for one, and the
// ordering of texts by the Unicode code points of their characters. These are the routines
// of the Windows-1251 CodePage (text/CodePages.h) under the names the code has always called.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/CodePages.h"

namespace tamrel::cp1251 {

// The Unicode code point of a byte. The one byte that the code page leaves undefined (0x98)
// maps to U+0098 so that decoding and encoding stay lossless.
inline char32_t toUnicode(unsigned char byte) { return kWindows1251.toUnicode(byte); }

// The code page's own upper-casing: Latin a-z, Cyrillic а-я and ё, and the other Cyrillic
// letters of the code page (Ukrainian, Belarusian, Serbian, Macedonian).
extern const std::array<char, 256>& kUpperTable;
inline char upper(char byte) { return kWindows1251.upper(byte); }
std::string upper(std::string_view text);
// The other way round: each capital of the code page to its small letter.
std::string lower(std::string_view text);

// Windows-1251 bytes to UTF-8 and back. fromUtf8 gives nothing when a character has no
// byte in the code page or when the input is not valid UTF-8.
std::string toUtf8(std::string_view text);
std::optional<std::string> fromUtf8(std::string_view utf8);

// Windows-1251 text of a UTF-8 literal that the program itself writes (captions, messages).
// The literal is known to fit the code page.
std::string ru(std::string_view utf8Literal);

// Three-way comparison by the Unicode code points of the decoded characters; with
// ignoreCase the characters are upper-cased first.
int compare(std::string_view a, std::string_view b, bool ignoreCase);

// The key that compare() orders by: each byte replaced by the rank of its character's code
// point among the code page's 256, so that plain byte-wise comparison of keys (memcmp) gives
// the same order as compare().
std::string sortKey(std::string_view text, bool ignoreCase);
// The same key written to out, which has room for text.size() bytes.
void sortKeyInto(std::string_view text, bool ignoreCase, char* out);

}  // namespace tamrel::cp1251
