// SPDX-License-Identifier: GPL-3.0-or-later
#include "Settings.h"

#include <algorithm>

#include "platform/DriveMapping.h"
#include "project/PathLookup.h"

namespace tamrel::presentation {

namespace {

// Reads and writes what the window remembers through a SettingsStore, and turns what is stored
// into the values the window works with. Each Settings method works on one key; a value that is
// missing becomes an empty list, false or Russian here and not in the store. Drive and variable
// entries are checked on reading, so an ill-shaped one stays in the store but does not reach the
// caller. MemorySettingsStore keeps lists, texts and flags in three separate maps, so the same
// name can hold one of each.
template <typename Map>
auto found(const Map& map, std::string_view name) -> std::optional<typename Map::mapped_type> {
  // The maps compare with std::less<>, so a string_view is looked up without building a
  // std::string first.
  const auto it = map.find(name);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Gives a view into the caller's characters, good only as long as they are. A text of nothing but
// blanks comes out empty.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The entries of a list that have the shape `isWellShaped` reads; the others are left out.
template <typename Predicate>
std::vector<std::string> wellShaped(std::vector<std::string> entries, Predicate isWellShaped) {
  // The test is negated because erase_if drops what it matches; the entries kept stay in their
  // order.
  std::erase_if(entries, [&](const std::string& entry) { return !isWellShaped(entry); });
  return entries;
}

}  // namespace

std::optional<std::vector<std::string>> MemorySettingsStore::texts(std::string_view name) const {
  return found(m_texts, name);
}

void MemorySettingsStore::setTexts(std::string_view name, const std::vector<std::string>& values) {
  m_texts.insert_or_assign(std::string(name), values);
  // Counts calls, not changes: storing an equal value again still adds one.
  ++m_writes;
}

std::optional<std::string> MemorySettingsStore::text(std::string_view name) const { return found(m_text, name); }

void MemorySettingsStore::setText(std::string_view name, const std::string& value) {
  m_text.insert_or_assign(std::string(name), value);
  ++m_writes;
}

std::optional<bool> MemorySettingsStore::flag(std::string_view name) const { return found(m_flags, name); }

void MemorySettingsStore::setFlag(std::string_view name, bool value) {
  m_flags.insert_or_assign(std::string(name), value);
  ++m_writes;
}

std::optional<VariableMapping> parseVariableMapping(std::string_view mapping) {
  // The first "=" divides, so "A=b=c" gives the name "A" and the directory "b=c".
  const std::size_t eq = mapping.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view name = trimmed(mapping.substr(0, eq));
  // Blanks go before the "$" does, so " $A =x" gives "A". One "$" is dropped; whatever follows it
  // is left for isVariableName to judge.
  if (!name.empty() && name.front() == '$') name.remove_prefix(1);
  // The directory is taken as it stands, blanks included.
  const std::string_view dir = mapping.substr(eq + 1);
  if (dir.empty() || !isVariableName(name)) return std::nullopt;
  return VariableMapping{std::string(name), std::string(dir)};
}

std::vector<std::string> withRecentFirst(std::vector<std::string> names, const std::string& name, std::size_t limit) {
  // Drops every older mention, so {a, b, c} with b remembered becomes {b, a, c}.
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
  names.insert(names.begin(), name);
  // Cut after the insertion, so the oldest names fall off: ten names and a new one make eleven,
  // and a limit of 10 drops the last.
  if (names.size() > limit) names.resize(limit);
  return names;
}

std::vector<std::string> Settings::textsOf(std::string_view name) const {
  return m_store.texts(name).value_or(std::vector<std::string>{});
}

std::vector<std::string> Settings::recentProjects() const { return textsOf(settings_key::kRecentProjects); }

void Settings::rememberRecentProject(const std::string& name) {
  if (name.empty()) return;
  const std::vector<std::string> names = recentProjects();
  if (!names.empty() && names.front() == name) return;  // nothing to write
  m_store.setTexts(settings_key::kRecentProjects, withRecentFirst(names, name, kRecentLimit));
}

ProjectCodePages Settings::projectCodePages() const {
  return ProjectCodePages::fromLines(textsOf(settings_key::kProjectCodePages));
}

void Settings::rememberProjectCodePage(const std::string& projectName, const CodePage& codePage) {
  if (projectName.empty()) return;
  // The whole list is read, changed and written back, because the store replaces a list as a
  // whole.
  ProjectCodePages pages = projectCodePages();
  pages.choose(projectName, codePage);
  m_store.setTexts(settings_key::kProjectCodePages, pages.lines());
}

std::vector<std::string> Settings::drives() const {
  return wellShaped(textsOf(settings_key::kDrives), [](const std::string& m) { return parseDriveMapping(m).has_value(); });
}

void Settings::rememberDrives(const std::vector<std::string>& mappings) {
  m_store.setTexts(settings_key::kDrives, mappings);
}

std::vector<std::string> Settings::variables() const {
  // Parsing is only a test here. The caller gets the stored text, with a "$" or blanks around the
  // name still in it.
  return wellShaped(textsOf(settings_key::kVariables),
                    [](const std::string& m) { return parseVariableMapping(m).has_value(); });
}

void Settings::rememberVariables(const std::vector<std::string>& mappings) {
  m_store.setTexts(settings_key::kVariables, mappings);
}

std::vector<std::string> Settings::shares() const { return textsOf(settings_key::kShares); }

bool Settings::replaceExtensions() const { return m_store.flag(settings_key::kExtensions).value_or(false); }

void Settings::rememberReplaceExtensions(bool on) { m_store.setFlag(settings_key::kExtensions, on); }

Language Settings::language() const {
  Language language = Language::Russian;
  // Russian is set beforehand, as a store without a code skips this call and the result of
  // parseLanguage is not looked at.
  if (const auto code = m_store.text(settings_key::kLanguage)) parseLanguage(*code, language);
  return language;
}

void Settings::rememberLanguage(Language language) {
  // Any language other than English is written as "ru".
  m_store.setText(settings_key::kLanguage, language == Language::English ? "en" : "ru");
}

std::vector<std::string> Settings::findFolders() const { return textsOf(settings_key::kFindFolders); }

void Settings::rememberFindFolders(const std::vector<std::string>& folders) {
  m_store.setTexts(settings_key::kFindFolders, folders);
}

}  // namespace tamrel::presentation
