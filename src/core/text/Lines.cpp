#include "text/Lines.h"

#include <cstring>

namespace tamrel {

namespace {
// The position of the next c at or after from, or the text's size; found with memchr, which
// is what makes reading a project cost little more than copying it.
std::size_t nextOf(std::string_view text, std::size_t from, char c) {
  if (from >= text.size()) return text.size();
  const void* p = std::memchr(text.data() + from, c, text.size() - from);
  return p ? static_cast<std::size_t>(static_cast<const char*>(p) - text.data()) : text.size();
}
}  // namespace

bool LineReader::next(std::string_view& line) {
  if (m_pos >= m_text.size()) return false;
  // The next CR and LF are remembered while they lie ahead, so that a file with only one kind
  // of line end is still scanned once, not once per line.
  if (m_nextCr < m_pos || !m_haveCr) {
    m_nextCr = nextOf(m_text, m_pos, '\r');
    m_haveCr = true;
  }
  if (m_nextLf < m_pos || !m_haveLf) {
    m_nextLf = nextOf(m_text, m_pos, '\n');
    m_haveLf = true;
  }
  const std::size_t end = m_nextCr < m_nextLf ? m_nextCr : m_nextLf;
  line = m_text.substr(m_pos, end - m_pos);
  m_pos = end;
  if (end < m_text.size()) {
    ++m_pos;
    if (m_text[end] == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n') ++m_pos;
  }
  return true;
}

}  // namespace tamrel
