// SPDX-License-Identifier: GPL-3.0-or-later
// The file system of a POSIX system, keeping the rules of projects made on Windows working:
// both separators, names matched ignoring case where the exact name is missing (each
// directory listed at most once per command), drive-letter paths naming nothing
// unless a mount is given for the letter, hidden
// names beginning with ".", and mounted volumes in place of drives.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "platform/FileSystem.h"
#include "platform/PosixCalls.h"

namespace tamrel {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() = default;
  // Making, flushing, naming and locking files through calls (a test's stand-in).
  explicit PosixFileSystem(PosixCalls& calls) : m_calls(&calls) {}

  void newCommand() override { forgetListings(); }
  // The cached listings are keyed by names upper-cased in the old code page: they go.
  void setCodePage(const CodePage& codePage) override {
    FileSystem::setCodePage(codePage);
    forgetListings();
  }
  std::string currentDir() override;
  std::vector<std::string> find(const std::string& path, bool directoriesToo) override;
  std::vector<std::string> findAll(const std::string& path) override;
  bool fileExists(const std::string& path) override;
  bool directoryExists(const std::string& path) override;
  bool entryExists(const std::string& path) override;
  std::string existingName(const std::string& path) override;
  bool sameFile(const std::string& a, const std::string& b) override;
  std::optional<FileIdentity> identity(const std::string& path) override;
  std::int64_t fileLength(const std::string& path) override;
  FileStamp stamp(const std::string& path) override;
  std::string readFile(const std::string& path) override;
  void readPieces(const std::string& path, const std::function<void(std::string_view)>& take) override;
  void checkReadable(const std::string& path) override;
  void checkReplaceable(const std::string& path) override;
  void writeFileAtomic(const std::string& path, std::string_view content,
                       const std::function<void()>& beforeRename = {}) override;
  // The new text made unnamed beside the project, flushed once, named, exchanged with the
  // project in one step, and the original, checked to be the file expected, renamed to the
  // backup: the backup is the original itself, with its owner, mode, ACL, attributes and
  // times, and the new file flushed before the exchange and the directory after it is all
  // that reaches the disk. Where the file system cannot exchange or make unnamed files (or
  // the project is a link), the copied backup of FileSystem.
  void replaceKeepingBackup(const std::string& path, const TextWriter& write, const std::string& backup,
                            const std::optional<FileIdentity>& original) override;
  std::optional<Failure> takeWarning() override { return std::exchange(m_warning, std::nullopt); }
  void makeBackup(const std::string& source, const std::string& destination) override;
  void copyFile(const std::string& source, const std::string& destination, bool overwrite) override;
  bool copyFileIfAbsent(const std::string& source, const std::string& destination) override;
  std::unique_ptr<FileLock> lockForSave(const std::string& path) override;
  void createDirectory(const std::string& path) override;
  void deleteFile(const std::string& path) override;
  std::vector<Volume> volumes() override;
  DirectoryListing listDirectory(const std::string& path) override;
  std::string volumeLabel(const std::string& path) override;

  // The exact name where it exists, else each component matched ignoring case; for a missing
  // last component the resolved directory and the name as written.
  std::optional<std::string> resolve(const std::string& path) override;
  // The native name a write to path goes to: its directory resolved as above, its last
  // component exactly as written. Nothing for a drive-letter path without a mount.
  std::optional<std::string> resolveTarget(const std::string& path) override;

  // Where the paths of a drive letter are looked up (dir in the project's form, for example
  // "/mnt/c"): with it "c:/data/x.shp" is "/mnt/c/data/x.shp"; a letter without a mount
  // names nothing.
  bool mountDrive(char letter, const std::string& dir) override;
  // No letter mounted any more, as before the first mountDrive.
  void clearDrives() override;

 private:
  // A drive-letter path with its mount in place of the letter; nothing without a mount.
  std::optional<std::string> onMountedDrive(const std::string& path) const;
  std::map<char, std::string> m_drives;  // by lower-case letter

  // What a directory holds, read once per command and kept up to date by this object's own
  // copies, creations and deletions, so that copying thousands of files into a big
  // directory lists it once.
  struct Listing {
    // The native names by their upper-cased form in the code page, for a case-ignoring
    // lookup of a whole name; names the code page cannot hold match nothing and are not kept.
    struct Entry {
      std::string native;
      unsigned char type;  // the d_type the listing saw (DT_REG, DT_DIR, DT_LNK, DT_UNKNOWN...)
    };
    std::unordered_multimap<std::string, Entry> byUpper;
    int error = 0;  // the errno of a listing that failed (it then holds what was read before)
    // The same (upper-cased, native) pairs in order, for a pattern's literal beginning: made
    // when a pattern first asks, for a big directory that only takes copies never does.
    std::optional<std::set<std::pair<std::string, std::string>>> ordered;
    void add(const std::string& native, unsigned char type, const CodePage& codePage);
    unsigned char typeOf(const std::string& upper, const std::string& native) const;
    void remove(const std::string& native, const CodePage& codePage);
    const std::set<std::pair<std::string, std::string>>& inOrder();
  };
  // A project path in the native form (UTF-8, "/" separators), and a native name back in the
  // code page (as it is when the code page cannot hold it).
  std::string nativeOf(const std::string& path) const;
  std::string projectOf(const std::string& native) const;
  Listing& listing(const std::string& nativeDir);
  // The native name of component in nativeDir: as written where it exists (exactMissing: it
  // was just looked for and is not there), else its spelling ignoring case.
  std::optional<std::string> matchChild(const std::string& nativeDir, const std::string& component,
                                        bool exactMissing = false);
  // resolve for a native name that was just looked for and does not exist as written.
  std::optional<std::string> resolveMissing(const std::string& native);
  // What resolve finds, when it exists (st: what it leads to); nothing for a missing name or
  // a link that leads nowhere. The cheap order: one stat where the name exists as written.
  std::optional<std::string> resolveExisting(const std::string& path, struct stat& st);
  // Whether a native name is a directory, remembered for the command once seen: copying
  // thousands of files into one directory looks at it once, not at every file.
  bool isDirectory(const std::string& native);
  void forgetListings() {
    m_listings.clear();
    m_directories.clear();
  }
  // A file (or, by its type, a directory) now exists at, or has gone from, a native path:
  // the cached listing follows.
  void noteAdded(const std::string& native, unsigned char type = DT_REG);
  void noteRemoved(const std::string& native);

  // A copy of a data file (New: fails on an existing destination; IfAbsent: false instead,
  // also for the source itself), or the source's twin with all its metadata as a backup.
  enum class CopyKind { New, IfAbsent, Overwrite, Backup };
  bool copy(const std::string& source, const std::string& destination, CopyKind kind);

  // The file's bytes to take a block at a time, sized first told its length.
  template <class Sized, class Take>
  void readBlocks(const std::string& path, Sized sized, Take take);

  // replaceKeepingBackup past the writing: the new text (size bytes) in fd, an unnamed file
  // beside the project at target, exchanged with it, and the original renamed to the backup
  // at backupTarget; where the exchange cannot be made, the way that copies the backup.
  void exchangeBackup(const std::string& path, class FileDescriptor& fd, std::size_t size, const std::string& backup,
                      const std::optional<FileIdentity>& original, const std::string& target,
                      const std::string& backupTarget);
  struct WriteMeta;
  // For a new file that must not replace one: made unnamed in nativeTarget's directory,
  // filled, and linked to its name; false where this system cannot make such a file.
  template <class Fill>
  bool createUnnamed(const std::string& projectPath, const std::string& nativeTarget, Fill& fill,
                     const WriteMeta& meta);
  bool m_unnamedFiles = true;  // false once the system was seen not to have them
  bool m_exchange = true;      // false once the system was seen not to exchange two names
  // Writes a temporary file in nativeTarget's directory through fill, gives it its
  // metadata, flushes it and renames it over nativeTarget.
  template <class Fill>
  void replaceAtomically(const std::string& projectPath, const std::string& nativeTarget, Fill fill,
                         const WriteMeta& meta);

  // find, and with strict a directory that cannot be listed fails.
  std::vector<std::string> findIn(const std::string& path, bool directoriesToo, bool strict);
  // A durable write's directory flush failed: the warning takeWarning gives.
  void noteUnflushed(int err, const std::string& projectPath);

  PosixCalls* m_calls = &PosixCalls::system();
  std::optional<Failure> m_warning;
  std::map<std::string, Listing> m_listings;
  std::set<std::string> m_directories;  // native names seen as directories, as dirKey spells them
};

}  // namespace tamrel
