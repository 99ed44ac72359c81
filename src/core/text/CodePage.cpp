// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/CodePage.h"

#include <stdexcept>

namespace tamrel::cp1251 {

// Each function hands its arguments to kWindows1251 and adds no state; ru alone adds a check.
// constinit has the compiler confirm that this reference is bound before any dynamic
// initialization runs.
constinit const std::array<char, 256>& kUpperTable = kWindows1251.upperTable();

std::string upper(std::string_view text) { return kWindows1251.upper(text); }

std::string lower(std::string_view text) { return kWindows1251.lower(text); }

std::string toUtf8(std::string_view text) { return kWindows1251.toUtf8(text); }

std::optional<std::string> fromUtf8(std::string_view utf8) { return kWindows1251.fromUtf8(utf8); }

std::string ru(std::string_view utf8Literal) {
  auto r = fromUtf8(utf8Literal);
  // An empty result means a literal with a character the code page lacks or malformed UTF-8, an
  // error in the program itself, hence logic_error.
  if (!r) throw std::logic_error("program text outside Windows-1251");
  return *r;
}

int compare(std::string_view a, std::string_view b, bool ignoreCase) { return kWindows1251.compare(a, b, ignoreCase); }

void sortKeyInto(std::string_view text, bool ignoreCase, char* out) { kWindows1251.sortKeyInto(text, ignoreCase, out); }

std::string sortKey(std::string_view text, bool ignoreCase) { return kWindows1251.sortKey(text, ignoreCase); }

}  // namespace tamrel::cp1251
