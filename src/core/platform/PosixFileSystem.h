// The file system of a POSIX system, keeping the rules of projects made on Windows working:
// both separators, names matched ignoring case where the exact name is missing (each
// directory listed at most once per command), drive-letter paths naming nothing, hidden
// names beginning with ".", and mounted volumes in place of drives.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace tamrel {

class PosixFileSystem : public FileSystem {
 public:
  void newCommand() override { m_listings.clear(); }
  std::string currentDir() override;
  std::vector<std::string> find(const std::string& path, bool directoriesToo) override;
  bool fileExists(const std::string& path) override;
  bool directoryExists(const std::string& path) override;
  bool sameFile(const std::string& a, const std::string& b) override;
  std::int64_t fileLength(const std::string& path) override;
  FileStamp stamp(const std::string& path) override;
  std::string readFile(const std::string& path) override;
  void checkReadable(const std::string& path) override;
  void writeFileAtomic(const std::string& path, std::string_view content) override;
  void copyFile(const std::string& source, const std::string& destination, bool overwrite) override;
  void createDirectory(const std::string& path) override;
  void deleteFile(const std::string& path) override;
  std::vector<Volume> volumes() override;
  DirectoryListing listDirectory(const std::string& path) override;
  std::string volumeLabel(const std::string& path) override;

  // The native (UTF-8, "/"-separated) name that a project path resolves to: the exact name
  // where it exists, else each component matched ignoring case; for a missing last component
  // the resolved directory and the name as written. Nothing for a drive-letter path.
  std::optional<std::string> resolve(const std::string& path);

 private:
  struct Entry {
    std::string native;  // the name on disk
    std::string upper;   // the name in Windows-1251, upper-cased; empty when it has no such form
  };
  const std::vector<Entry>& listing(const std::string& nativeDir);
  std::optional<std::string> matchChild(const std::string& nativeDir, const std::string& component);
  // Writes a temporary file beside target through fill, flushes it and renames it over target.
  template <class Fill>
  void replaceAtomically(const std::string& projectPath, const std::string& nativeTarget, Fill fill,
                         std::optional<unsigned> modeFrom);

  std::map<std::string, std::vector<Entry>> m_listings;
};

}  // namespace tamrel
