// SPDX-License-Identifier: GPL-3.0-or-later
// The file system of a dry run: reads go to the real one, every change (a save, a backup, a
// copy, a new directory, a deletion) is recorded instead of done, and later questions are
// answered as if it had been done, so that a command run over it goes exactly as the real
// run would and leaves every file as it was.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace tamrel::cli {

class DryRunFileSystem final : public FileSystem {
 public:
  enum class Kind { Write, Backup, Copy, CreateDirectory, Delete };
  struct Change {
    Kind kind;
    std::string path;    // as the command named it (the destination of a copy or backup)
    std::string source;  // of a copy or backup
  };

  explicit DryRunFileSystem(FileSystem& real) : m_real(real) {}

  const std::vector<Change>& changes() const { return m_changes; }
  // What a save would have written over path, if one did.
  std::optional<std::string> writtenText(const std::string& path);
  // The bytes on disk, whatever the run would have written over them.
  std::string originalText(const std::string& path) { return m_real.readFile(path); }

  void newCommand() override { m_real.newCommand(); }
  // The real file system reads every name, so it must read them in the same code page.
  void setCodePage(const CodePage& codePage) override {
    FileSystem::setCodePage(codePage);
    m_real.setCodePage(codePage);
  }
  std::string currentDir() override { return m_real.currentDir(); }
  std::vector<std::string> find(const std::string& path, bool directoriesToo) override;
  bool fileExists(const std::string& path) override;
  bool directoryExists(const std::string& path) override;
  bool entryExists(const std::string& path) override;
  std::string existingName(const std::string& path) override { return made(path) ? path : m_real.existingName(path); }
  bool sameFile(const std::string& a, const std::string& b) override;
  std::int64_t fileLength(const std::string& path) override;
  FileStamp stamp(const std::string& path) override;
  std::string readFile(const std::string& path) override;
  void checkReadable(const std::string& path) override;
  void checkReplaceable(const std::string& path) override;
  void writeFileAtomic(const std::string& path, std::string_view content,
                       const std::function<void()>& beforeRename = {}) override;
  void makeBackup(const std::string& source, const std::string& destination) override;
  void copyFile(const std::string& source, const std::string& destination, bool overwrite) override;
  // Nothing is written, so no other save has to be waited for.
  std::unique_ptr<FileLock> lockForSave(const std::string&) override { return nullptr; }
  void createDirectory(const std::string& path) override;
  void deleteFile(const std::string& path) override;
  DirectoryListing listDirectory(const std::string& path) override { return m_real.listDirectory(path); }
  std::optional<std::string> resolve(const std::string& path) override { return m_real.resolve(path); }
  std::vector<Volume> volumes() override { return m_real.volumes(); }
  std::string volumeLabel(const std::string& path) override { return m_real.volumeLabel(path); }

 private:
  // A file the run would have made: the bytes written, or the file it would be a copy of.
  struct MadeFile {
    std::optional<std::string> content;
    std::string copyOf;
  };
  // The native name a write to path would have: its directory resolved where it exists,
  // its last name as written, as the real writes take it.
  std::string key(const std::string& path);
  // The native name a reading of path finds, ignoring case where the exact name is missing.
  std::string readKey(const std::string& path);
  const MadeFile* made(const std::string& path);
  bool deleted(const std::string& path);

  FileSystem& m_real;
  std::map<std::string, MadeFile> m_files;  // by key
  std::set<std::string> m_directories;      // by key, without a closing "/"
  std::set<std::string> m_deleted;          // by key
  std::vector<Change> m_changes;
};

}  // namespace tamrel::cli
