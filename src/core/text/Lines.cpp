#include "text/Lines.h"

namespace tamrel {

bool LineReader::next(std::string_view& line) {
  if (m_pos >= m_text.size()) return false;
  const char* const begin = m_text.data() + m_pos;
  const char* const stop = m_text.data() + m_text.size();
  const char* end = begin;
  while (end != stop && *end != '\r' && *end != '\n') ++end;
  line = std::string_view(begin, static_cast<std::size_t>(end - begin));
  m_pos += line.size();
  if (end != stop) {
    ++m_pos;
    if (*end == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n') ++m_pos;
  }
  return true;
}

}  // namespace tamrel
