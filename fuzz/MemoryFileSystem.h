// SPDX-License-Identifier: GPL-3.0-or-later
// A file system held in memory for the fuzz targets: files by exact name, no directories but
// those the files imply, every write kept in the map.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel::fuzz {

// Holds whole file contents as strings in one public map, which a caller can fill beforehand and
// inspect afterwards. Reading, measuring and copying go through get, which throws for a missing
// path, whereas find, stamp and the existence checks report absence in their result. Locking,
// creating a directory and checking replaceability leave the map untouched and refuse nothing.
class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::string> files;

  std::string currentDir() override { return "/mem"; }
  std::vector<std::string> find(const std::string& path, bool) override {
    auto it = files.find(path);
    if (it == files.end()) return {};
    const std::string dir = DirName(path);
    return {dir.size() == path.size() ? path : path.substr(dir.size())};
  }
  bool fileExists(const std::string& path) override { return files.count(path) != 0; }
  bool entryExists(const std::string& path) override { return files.count(path) != 0; }
  // The match is exact: "/mem/" exists, but "/mem", as currentDir gives it, does not.
  bool directoryExists(const std::string& path) override { return path == "/mem/"; }
  // A missing path is not the same file even as itself.
  bool sameFile(const std::string& a, const std::string& b) override { return a == b && files.count(a); }
  std::int64_t fileLength(const std::string& path) override { return static_cast<std::int64_t>(get(path).size()); }
  // Built from the length and a constant, so a rewrite of equal length leaves the stamp unchanged.
  FileStamp stamp(const std::string& path) override {
    auto it = files.find(path);
    return it == files.end() ? FileStamp{} : FileStamp{static_cast<std::int64_t>(it->second.size()), 1};
  }
  std::string readFile(const std::string& path) override { return get(path); }
  void checkReadable(const std::string& path) override { get(path); }
  void checkReplaceable(const std::string&) override {}
  void writeFileAtomic(const std::string& path, std::string_view content,
                       const std::function<void()>& beforeRename) override {
    // Runs while the map still holds the old content, so a backup made here copies that; if it
    // throws, nothing is written.
    if (beforeRename) beforeRename();
    files[path] = content;
  }
  void makeBackup(const std::string& from, const std::string& to) override {
    if (from == to) throw Failure(failure::kPermissionDenied, "backup onto itself", "mem");
    // The right side is evaluated first, so a missing source throws before an entry for the target
    // appears.
    files[to] = get(from);
  }
  std::unique_ptr<FileLock> lockForSave(const std::string&) override { return std::make_unique<FileLock>(); }
  void copyFile(const std::string& from, const std::string& to, bool overwrite) override {
    if (from == to || (!overwrite && files.count(to))) throw Failure(failure::kPermissionDenied, "copy", "mem");
    files[to] = get(from);
  }
  void createDirectory(const std::string&) override {}
  void deleteFile(const std::string& path) override { files.erase(path); }
  DirectoryListing listDirectory(const std::string&) override { return {}; }
  std::vector<Volume> volumes() override { return {{"/", "mem"}}; }
  std::string volumeLabel(const std::string&) override { return "mem"; }

 private:
  // Uses find because operator[] would create an empty file for a missing path. The reference
  // stays valid until that entry is erased.
  const std::string& get(const std::string& path) {
    auto it = files.find(path);
    if (it == files.end()) throw Failure(failure::kFileNotFound, "not found", "mem");
    return it->second;
  }
};

}  // namespace tamrel::fuzz
