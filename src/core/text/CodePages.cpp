// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/CodePages.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tamrel {

namespace {

// Each byte of in through the table into out (which may be in). Four bytes a round: the loop
// is the hot path of sorting and case-ignoring look-ups, and a one-byte loop's speed varies by
// a third with where the linker happens to place it.
template <class Entry>
void mapBytes(const std::array<Entry, 256>& table, const char* in, char* out, std::size_t n) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const unsigned char a = static_cast<unsigned char>(in[i]), b = static_cast<unsigned char>(in[i + 1]);
    const unsigned char c = static_cast<unsigned char>(in[i + 2]), d = static_cast<unsigned char>(in[i + 3]);
    out[i] = static_cast<char>(table[a]);
    out[i + 1] = static_cast<char>(table[b]);
    out[i + 2] = static_cast<char>(table[c]);
    out[i + 3] = static_cast<char>(table[d]);
  }
  for (; i < n; ++i) out[i] = static_cast<char>(table[static_cast<unsigned char>(in[i])]);
}

}  // namespace

std::string CodePage::upper(std::string_view text) const {
  std::string out(text.size(), '\0');
  mapBytes(m_tables.upper, text.data(), out.data(), text.size());
  return out;
}

std::string CodePage::lower(std::string_view text) const {
  std::string out(text.size(), '\0');
  mapBytes(m_tables.lower, text.data(), out.data(), text.size());
  return out;
}

std::string CodePage::toUtf8(std::string_view text) const {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char ch : text) {
    const char32_t cp = m_tables.unicode[static_cast<unsigned char>(ch)];
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::optional<unsigned char> CodePage::byteOf(char32_t codePoint) const {
  if (codePoint > 0xFFFF) return std::nullopt;
  const unsigned char page = m_tables.pageOf[codePoint >> 8];
  if (page == 0) return std::nullopt;
  const unsigned char candidate = m_tables.pages[page - 1][codePoint & 0xFF];
  if (m_tables.unicode[candidate] != codePoint) return std::nullopt;
  return candidate;
}

std::optional<std::string> CodePage::fromUtf8(std::string_view utf8) const {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    int extra = 0;
    if (c < 0x80) { cp = c; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= utf8.size()) return std::nullopt;
      const unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000))
      return std::nullopt;  // overlong form
    const auto b = byteOf(cp);
    if (!b) return std::nullopt;
    out += static_cast<char>(*b);
  }
  return out;
}

int CodePage::compare(std::string_view a, std::string_view b, bool ignoreCase) const {
  // Ranks order as code points do, and two bytes share a rank exactly when they share a
  // (upper-cased) character.
  const auto& table = ignoreCase ? m_tables.upperRank : m_tables.rank;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  // Equal bytes are equal characters: only where the bytes differ is the table looked at.
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t x, y;
      std::memcpy(&x, a.data() + i, 8);
      std::memcpy(&y, b.data() + i, 8);
      if (x == y) {
        i += 8;
        continue;
      }
    }
    if (a[i] != b[i]) {
      const unsigned char x = table[static_cast<unsigned char>(a[i])];
      const unsigned char y = table[static_cast<unsigned char>(b[i])];
      if (x != y) return x < y ? -1 : 1;
    }
    ++i;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void CodePage::sortKeyInto(std::string_view text, bool ignoreCase, char* out) const {
  mapBytes(ignoreCase ? m_tables.upperRank : m_tables.rank, text.data(), out, text.size());
}

std::string CodePage::sortKey(std::string_view text, bool ignoreCase) const {
  std::string key(text.size(), '\0');
  sortKeyInto(text, ignoreCase, key.data());
  return key;
}

}  // namespace tamrel
