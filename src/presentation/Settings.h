// SPDX-License-Identifier: GPL-3.0-or-later
// What the window remembers between runs, and the rules of each remembered thing, over a
// port that a toolkit implements: a store of named values (lists of texts, texts and
// switches), which the Qt window keeps in QSettings and the Windows window in its own store.
// The names and the shapes of the values are kept here, once, so that a settings file written
// by one version of the window is read by the next.
//
// Every text is UTF-8. A store without a value for a name gives nothing, and every rule then
// gives what the window does with no settings at all: no recent projects, no remembered code
// pages, no drives, shares or variables, the extensions' paths left alone, Russian.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/ProjectCodePages.h"
#include "text/Messages.h"

namespace tamrel::presentation {

// The port. Writes take effect at once (the next read sees them); a failing store loses the
// value silently, as a settings file that cannot be written does.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Nothing when the name has no value.
  virtual std::optional<std::vector<std::string>> texts(std::string_view name) const = 0;
  virtual void setTexts(std::string_view name, const std::vector<std::string>& values) = 0;
  virtual std::optional<std::string> text(std::string_view name) const = 0;
  virtual void setText(std::string_view name, const std::string& value) = 0;
  virtual std::optional<bool> flag(std::string_view name) const = 0;
  virtual void setFlag(std::string_view name, bool value) = 0;
};

// A store in memory: for tests, and for a window that must not touch the user's settings.
class MemorySettingsStore final : public SettingsStore {
 public:
  std::optional<std::vector<std::string>> texts(std::string_view name) const override;
  void setTexts(std::string_view name, const std::vector<std::string>& values) override;
  std::optional<std::string> text(std::string_view name) const override;
  void setText(std::string_view name, const std::string& value) override;
  std::optional<bool> flag(std::string_view name) const override;
  void setFlag(std::string_view name, bool value) override;

  // How many writes the store has taken (a rule that has nothing to change writes nothing).
  int writes() const { return m_writes; }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> m_texts;
  std::map<std::string, std::string, std::less<>> m_text;
  std::map<std::string, bool, std::less<>> m_flags;
  int m_writes = 0;
};

// The names under which the values are stored.
namespace settings_key {
inline constexpr std::string_view kRecentProjects = "recentProjects";
inline constexpr std::string_view kProjectCodePages = "projectCodePages";
inline constexpr std::string_view kDrives = "drives";
inline constexpr std::string_view kShares = "shares";
inline constexpr std::string_view kVariables = "variables";
inline constexpr std::string_view kExtensions = "extensions";
inline constexpr std::string_view kLanguage = "language";
inline constexpr std::string_view kFindFolders = "findFolders";
}  // namespace settings_key

// One path variable "NAME=DIR" (a "$" before the name allowed, blanks around the name
// ignored) into its parts; nothing when the name is not letters, digits and "_" or the
// directory is empty.
struct VariableMapping {
  std::string name;
  std::string directory;
};
std::optional<VariableMapping> parseVariableMapping(std::string_view mapping);

// The list of recent projects with `name` put first: an older mention of it dropped, no more
// than `limit` kept.
std::vector<std::string> withRecentFirst(std::vector<std::string> names, const std::string& name, std::size_t limit);

class Settings {
 public:
  static constexpr std::size_t kRecentLimit = 10;

  explicit Settings(SettingsStore& store) : m_store(store) {}

  // The projects opened last, newest first, as remembered (whether they are still on disk is
  // the window's to look at). Remembering a project (absolute and clean, as the window names
  // it) puts it first; one already first is not written again.
  std::vector<std::string> recentProjects() const;
  void rememberRecentProject(const std::string& name);

  // The code pages chosen for single projects, and a new choice for one of them.
  ProjectCodePages projectCodePages() const;
  void rememberProjectCodePage(const std::string& projectName, const CodePage& codePage);

  // Drive mappings "LETTER:=DIR" and path variables "NAME=DIR": ill-shaped entries are
  // left out when read, and stored as given.
  std::vector<std::string> drives() const;
  void rememberDrives(const std::vector<std::string>& mappings);
  std::vector<std::string> variables() const;
  void rememberVariables(const std::vector<std::string>& mappings);

  // Drives and shares that are one place ("Z:=\\srv\gis"), as given; the window parses them
  // in the project's code page.
  std::vector<std::string> shares() const;

  // Whether directory replacements change the extensions' (.avx) paths too; off unless set.
  bool replaceExtensions() const;
  void rememberReplaceExtensions(bool on);

  // The window's language: "ru" or "en"; Russian when unset or unknown.
  Language language() const;
  void rememberLanguage(Language language);

  // The folders "Найти файлы…" searched last.
  std::vector<std::string> findFolders() const;
  void rememberFindFolders(const std::vector<std::string>& folders);

 private:
  std::vector<std::string> textsOf(std::string_view name) const;

  SettingsStore& m_store;
};

}  // namespace tamrel::presentation
