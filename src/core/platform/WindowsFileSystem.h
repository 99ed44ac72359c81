// SPDX-License-Identifier: GPL-3.0-or-later
// The file system of Windows, through the wide-character Win32 API: the projects' own path
// rules hold natively (drive letters, UNC shares, both separators, names matched ignoring
// case by the system itself); hidden and system files do not exist for the program, a
// read-only file is never written over, and names pass between the project's code page and
// UTF-16 at this edge only.
#pragma once

#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace tamrel {

class WindowsFileSystem : public FileSystem {
 public:
  std::string currentDir() override;
  std::vector<std::string> find(const std::string& path, bool directoriesToo) override;
  std::vector<std::string> findAll(const std::string& path) override;
  bool fileExists(const std::string& path) override;
  bool directoryExists(const std::string& path) override;
  bool entryExists(const std::string& path) override;
  // The name as the disk spells its last component: PROJ.APR opens proj.apr, and a save of
  // it writes proj.apr with its backup proj.old.
  std::string existingName(const std::string& path) override;
  bool sameFile(const std::string& a, const std::string& b) override;
  std::optional<FileIdentity> identity(const std::string& path) override;
  std::int64_t fileLength(const std::string& path) override;
  FileStamp stamp(const std::string& path) override;
  std::string readFile(const std::string& path) override;
  void checkReadable(const std::string& path) override;
  void checkReplaceable(const std::string& path) override;
  void writeFileAtomic(const std::string& path, std::string_view content,
                       const std::function<void()>& beforeRename = {}) override;
  // ReplaceFileW with a backup name: the original itself becomes the backup, the new file
  // takes its attributes and security, and the project's identity is looked at just before.
  void replaceKeepingBackup(const std::string& path, const TextWriter& write, const std::string& backup,
                            const std::optional<FileIdentity>& original) override;
  void makeBackup(const std::string& source, const std::string& destination) override;
  void copyFile(const std::string& source, const std::string& destination, bool overwrite) override;
  std::unique_ptr<FileLock> lockForSave(const std::string& path) override;
  void createDirectory(const std::string& path) override;
  void deleteFile(const std::string& path) override;
  DirectoryListing listDirectory(const std::string& path) override;
  std::vector<Volume> volumes() override;
  std::string volumeLabel(const std::string& path) override;

  // The native (UTF-16, "\"-separated) name of a path in the code page.
  std::wstring nativeOf(const std::string& path) const;
  // A native name in the code page; nothing when a character has no byte there.
  std::optional<std::string> projectOf(const std::wstring& native) const;

 private:
  // The bytes, times and attributes of source at destination, replacing what is there in
  // one step; the checks are the caller's.
  void copyThrough(const std::string& source, const std::string& destination);
  // find, and with strict a search that fails other than by finding nothing fails.
  std::vector<std::string> findIn(const std::string& path, bool directoriesToo, bool strict);
};

}  // namespace tamrel
