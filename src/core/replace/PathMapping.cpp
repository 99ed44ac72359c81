#include "replace/PathMapping.h"

#include "text/CodePage.h"

namespace tamrel {

namespace {

bool fitsOnOneField(std::string_view text) { return text.find_first_of("\t\r\n") == std::string_view::npos; }

}  // namespace

ParsedMapping parseMapping(std::string_view text, const CodePage& codePage) {
  ParsedMapping parsed;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      parsed.errors.push_back({lineNumber, "нет знака табуляции между старым и новым путём"});
      continue;
    }
    const std::string_view oldUtf8 = line.substr(0, tab), newUtf8 = line.substr(tab + 1);
    if (oldUtf8.empty()) {
      parsed.errors.push_back({lineNumber, "пустой старый путь"});
      continue;
    }
    if (newUtf8.find('\t') != std::string_view::npos) {
      parsed.errors.push_back({lineNumber, "больше одного знака табуляции"});
      continue;
    }
    auto oldPath = codePage.fromUtf8(oldUtf8), newPath = codePage.fromUtf8(newUtf8);
    if (!oldPath || !newPath) {
      parsed.errors.push_back(
          {lineNumber, "путь содержит символы, которых нет в кодировке " + std::string(codePage.name()) + " проекта"});
      continue;
    }
    parsed.rules.push_back({std::move(*oldPath), std::move(*newPath), lineNumber});
  }
  return parsed;
}

bool MappingWriter::rule(std::string_view oldPath, std::string_view newPath) {
  if (oldPath.empty() || !fitsOnOneField(oldPath) || !fitsOnOneField(newPath)) return false;
  const std::size_t first = oldPath.find_first_not_of(' ');
  if (first == std::string_view::npos || oldPath[first] == '#') return false;
  m_text += m_codePage->toUtf8(oldPath);
  m_text += '\t';
  m_text += m_codePage->toUtf8(newPath);
  m_text += '\n';
  return true;
}

void MappingWriter::comment(std::string_view text) {
  for (;;) {
    const std::size_t end = text.find('\n');
    m_text += "# ";
    m_text += text.substr(0, end);
    m_text += '\n';
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

void MappingWriter::commentedRule(std::string_view oldPath, std::string_view newPath) {
  comment(m_codePage->toUtf8(oldPath) + "\t" + m_codePage->toUtf8(newPath));
}

}  // namespace tamrel
