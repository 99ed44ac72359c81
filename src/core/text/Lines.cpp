// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/Lines.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tamrel {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Marks (with the high bit) the bytes of w that are CR or LF. The borrow of the subtraction
// can mark a byte above a true hit as well, but never one below the first, so the lowest
// mark is always exact.
inline std::uint64_t lineEndMarks(std::uint64_t w) {
  const std::uint64_t cr = w ^ (kOnes * 0x0D);
  const std::uint64_t lf = w ^ (kOnes * 0x0A);
  return ((cr - kOnes) & ~cr & kHighs) | ((lf - kOnes) & ~lf & kHighs);
}

// The position of the first CR or LF at or after from, or the text's size. Project lines are
// short (a few dozen bytes), where one pass over blocks of bytes costs less than two memchr
// calls per line; a long line is scanned just as well.
std::size_t nextLineEnd(std::string_view text, std::size_t from) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = from;
#if defined(__SSE2__)
  // Sixteen bytes at a time where the processor has SSE2 (every x86-64 has).
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  while (i + 16 <= size) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int marks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(w, crs), _mm_cmpeq_epi8(w, lfs)));
    if (marks) return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(marks)));
    i += 16;
  }
#endif
  while (i + 8 <= size) {
    std::uint64_t w;
    std::memcpy(&w, data + i, 8);
    if (const std::uint64_t marks = lineEndMarks(w)) {
      if constexpr (std::endian::native == std::endian::little)
        return i + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
      else
        return i + static_cast<std::size_t>(std::countl_zero(marks)) / 8;
    }
    i += 8;
  }
  for (; i < size; ++i)
    if (data[i] == '\r' || data[i] == '\n') return i;
  return size;
}

}  // namespace

bool LineReader::next(std::string_view& line) {
  if (m_pos >= m_text.size()) return false;
  const std::size_t end = nextLineEnd(m_text, m_pos);
  line = m_text.substr(m_pos, end - m_pos);
  m_pos = end;
  if (end < m_text.size()) {
    ++m_pos;
    if (m_text[end] == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n') ++m_pos;
  }
  return true;
}

}  // namespace tamrel
