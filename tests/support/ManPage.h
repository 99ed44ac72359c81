// SPDX-License-Identifier: GPL-3.0-or-later
// A manual page as its reader sees the words (roff's "\-" and "\e" read as "-" and "\"), the
// options a help text names, and whether a page names an option as a word of its own.
#pragma once

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace tamrel::test {

inline std::string manPageText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream raw;
  raw << in.rdbuf();
  std::string text;
  const std::string s = raw.str();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '-' || s[i + 1] == 'e')) {
      text += s[i + 1] == '-' ? '-' : '\\';
      ++i;
    } else {
      text += s[i];
    }
  }
  return text;
}

// Every option a help text names: "-j", "--dry-run", and "--" standing alone.
inline std::set<std::string> optionsIn(const std::string& help) {
  static const std::regex option(R"((^|[^A-Za-z0-9_-])(--?[a-z][a-z0-9-]*|--(?=[\s\]]|$)))");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
    found.insert((*it)[2].str());
  return found;
}

// Whether the page has the option as a word: not the start of a longer option, nor the end
// of a longer word.
inline bool namesOption(const std::string& page, const std::string& option) {
  const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
  for (std::size_t at = page.find(option); at != std::string::npos; at = page.find(option, at + 1)) {
    const bool before = at > 0 && isWordChar(page[at - 1]);
    const std::size_t end = at + option.size();
    const bool after = end < page.size() && isWordChar(page[end]);
    if (!before && !after) return true;
  }
  return false;
}

}  // namespace tamrel::test
