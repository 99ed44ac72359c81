// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChooserModel.h"

#include <filesystem>
#include <system_error>

#include "text/CodePage.h"
#include "text/Messages.h"
#include "text/PathRules.h"

namespace tamrel::presentation {

namespace {

std::filesystem::path nativePath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool isDirectory(const std::string& native) {
  std::error_code error;
  return !native.empty() && std::filesystem::is_directory(nativePath(native), error);
}

// The name without "." and ".." steps, doubled separators or a closing separator (a root
// keeps its own).
std::string cleaned(const std::string& native) {
  const std::u8string clean = nativePath(native).lexically_normal().generic_u8string();
  std::string text(clean.begin(), clean.end());
  while (text.size() > 1 && text.back() == '/' && !(text.size() == 3 && text[1] == ':')) text.pop_back();
  return text;
}

}  // namespace

ChooserModel::ChooserModel(FileSystem& fileSystem, Prompter& prompter)
    : m_fileSystem(fileSystem), m_prompter(prompter), m_drives(std::make_unique<DriveList>(fileSystem, prompter)) {}

void ChooserModel::start(const ChooserPreset& preset) {
  m_returnPath.clear();
  m_drives = std::make_unique<DriveList>(m_fileSystem, m_prompter);
  ++m_revision;
  if (preset.drive) {
    const auto& drives = m_drives->drives();
    for (std::size_t i = 0; i < drives.size(); ++i) {
      if (drives[i].root != *preset.drive) continue;
      if (static_cast<int>(i) != m_drives->current()) chooseDrive(static_cast<int>(i));
      break;
    }
  }
  if (preset.directory && !preset.directory->empty()) applyDirectory(*preset.directory);
}

void ChooserModel::applyDirectory(const std::string& directory) {
  std::string dir = directory;
  toSlashes(dir);
  dir = nativeJoin(m_fileSystem.currentDir(), dir);
  // The preset may be written in other letter case than the directory on disk; the list
  // shows, and "Открыть" returns, the directory's own name.
  std::string native = m_fileSystem.codePage().toUtf8(dir);
  if (!isDirectory(native))
    if (auto resolved = m_fileSystem.resolve(dir)) native = *resolved;
  if (!isDirectory(native)) return;
  if (auto projectForm = m_fileSystem.codePage().fromUtf8(cleaned(native))) {
    m_drives->setPath(*projectForm);
    ++m_revision;
  }
}

std::vector<std::string> ChooserModel::driveTexts() const {
  std::vector<std::string> texts;
  for (const Volume& v : m_drives->drives()) texts.push_back(m_fileSystem.codePage().toUtf8(driveText(v)));
  return texts;
}

int ChooserModel::currentDrive() const { return m_drives->current(); }

std::string ChooserModel::shownDirectory() const { return m_fileSystem.codePage().toUtf8(m_drives->path()); }

const std::string& ChooserModel::path() const { return m_drives->path(); }

void ChooserModel::chooseDrive(int index) {
  if (index < 0) return;
  // A refused drive has put the list back on the previous one.
  m_drives->change(index);
  ++m_revision;
}

void ChooserModel::openDirectory(const std::string& native) {
  // A name outside the project's code page cannot be written into the project; "Открыть"
  // refuses it instead of returning another directory.
  m_drives->setPath(m_fileSystem.codePage().fromUtf8(native).value_or(std::string()));
  ++m_revision;
}

bool ChooserModel::open() {
  if (m_drives->path().empty()) {
    m_prompter.ask(Message(MessageId::ChosenDirectoryNotInCodePage).utf8(std::string(m_fileSystem.codePage().name())), Buttons::Ok, Icon::Exclamation);
    return false;
  }
  m_returnPath = m_drives->path();
  return true;
}

void ChooserModel::cancel() { m_returnPath.clear(); }

}  // namespace tamrel::presentation
