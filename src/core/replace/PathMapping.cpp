#include "replace/PathMapping.h"

#include <map>
#include <optional>

#include "text/CodePage.h"

namespace tamrel {

namespace {

bool fitsOnOneField(std::string_view text) { return text.find_first_of("\t\r\n") == std::string_view::npos; }

// The directory name of a path that Windows cannot hold: one that ends in a space or a dot
// ("." and ".." themselves aside); only names followed by a separator are whole names.
std::optional<std::string_view> badDirectoryName(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '/' && path[i] != '\\') continue;
    const std::string_view name = path.substr(start, i - start);
    start = i + 1;
    if (name.empty() || name == "." || name == "..") continue;
    if (name.back() == ' ' || name.back() == '.') return name;
  }
  return std::nullopt;
}

// A rule's old path as the rules compare them: upper-cased, with "/".
std::string ruleKey(std::string_view path, const CodePage& codePage) {
  std::string key = codePage.upper(path);
  for (char& c : key)
    if (c == '\\') c = '/';
  return key;
}

}  // namespace

ParsedMapping parseMapping(std::string_view text, const CodePage& codePage) {
  ParsedMapping parsed;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Lines ended by CR alone (the old Macintosh form) would read as one long line.
  if (text.find('\n') == std::string_view::npos) {
    const std::size_t cr = text.find('\r');
    if (cr != std::string_view::npos && cr + 1 < text.size()) {
      parsed.errors.push_back({1, "строки файла разделены одним знаком CR (возврат каретки); сохраните его с концами "
                                  "строк LF или CR LF"});
      return parsed;
    }
  }
  std::map<std::string, std::size_t> ruleOfOld;  // rule key -> index in parsed.rules
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    // No file name anywhere holds a NUL byte, and a path with one would go into a Path: line
    // as it is (a file of rules saved as UTF-16 reads this way too).
    if (line.find('\0') != std::string_view::npos) {
      parsed.errors.push_back({lineNumber, "в строке есть нулевой байт (знак с кодом 0); такого знака не бывает в "
                                           "пути (файл сохранён не в UTF-8?)"});
      continue;
    }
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
    // An empty NEW would turn whole paths into bare file names: a replacement by nothing is
    // given as an argument of replace, never by a file of rules.
    if (newUtf8.empty()) {
      parsed.errors.push_back({lineNumber, "нет нового пути после знака табуляции"});
      continue;
    }
    if (auto bad = badDirectoryName(newUtf8)) {
      parsed.errors.push_back({lineNumber, "в новом пути имя каталога \"" + std::string(*bad) +
                                               "\" кончается пробелом или точкой, такого каталога не может быть в Windows"});
      continue;
    }
    auto oldPath = codePage.fromUtf8(oldUtf8), newPath = codePage.fromUtf8(newUtf8);
    if (!oldPath || !newPath) {
      parsed.errors.push_back(
          {lineNumber, "путь содержит символы, которых нет в кодировке " + std::string(codePage.name()) + " проекта"});
      continue;
    }
    // The same OLD twice (in any case, with "\" or "/"): once more with the same NEW is
    // harmless; with another NEW the file contradicts itself.
    const std::string key = ruleKey(*oldPath, codePage);
    if (auto it = ruleOfOld.find(key); it != ruleOfOld.end()) {
      const MappingRule& first = parsed.rules[it->second];
      if (ruleKey(first.newPath, codePage) == ruleKey(*newPath, codePage)) continue;
      parsed.errors.push_back({lineNumber, "старый путь тот же, что в строке " + std::to_string(first.line) +
                                               ", а новый другой: файл правил противоречит сам себе"});
      continue;
    }
    ruleOfOld.emplace(key, parsed.rules.size());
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
