// SPDX-License-Identifier: GPL-3.0-or-later
// The file system as the program sees it. Paths are texts in the project's code page and the
// projects' own form ("\" or "/" separators, drive letters, relative names); an implementation
// turns them into native names. Every failing operation throws a Failure.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/CodePages.h"
#include "text/Failure.h"

namespace tamrel {

struct Volume {
  std::string root;   // where it is mounted, for example "/" or "/media/usb"
  std::string label;  // its name as the drive list shows it
};

// What a save compares to see that the project on disk is still the one that was read.
struct FileStamp {
  std::int64_t size = -1;
  std::int64_t mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// An exclusive lock on a project file, held until the object goes.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// One entry of a directory listing. Kind and identity are those of what a symbolic link
// points to; a dangling link is Other.
enum class EntryKind { File, Directory, Other };
struct DirectoryEntry {
  std::string name;        // in the code page; the native bytes when nameFits is false
  bool nameFits = true;    // the code page can hold the name
  EntryKind kind = EntryKind::Other;
  bool hidden = false;     // a name beginning with "."
  bool symlink = false;
  std::uint64_t device = 0, inode = 0;  // known for directories (and links to them)
};
struct DirectoryListing {
  std::uint64_t device = 0, inode = 0;  // of the listed directory itself
  std::vector<DirectoryEntry> entries;  // in no particular order, without "." and ".."
};

inline constexpr int kLockPatienceMs = 10000;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A new command begins: listings cached for the case-ignoring lookup are dropped.
  virtual void newCommand() {}

  // The code page that paths come in and names go out in, and whose upper-casing the
  // case-ignoring lookup uses: the workspace's, which sets it. Windows-1251 until then.
  virtual void setCodePage(const CodePage& codePage) { m_codePage = &codePage; }
  const CodePage& codePage() const { return *m_codePage; }

  // The current directory of the process, without a closing separator.
  virtual std::string currentDir() = 0;

  // A directory search: the names (as the file system spells them, without directory) of
  // the ordinary files, and with directoriesToo also the directories, that match the last
  // component of path; "*" and "?" are wildcards there, matched ignoring case. Hidden files
  // never match. Nothing found is an empty list, not a failure.
  virtual std::vector<std::string> find(const std::string& path, bool directoriesToo) = 0;

  bool findsAny(const std::string& path, bool directoriesToo) { return !find(path, directoriesToo).empty(); }

  // find for the files a copy takes along: a directory whose listing fails (one that may be
  // entered but not read, an I/O error) fails here instead of holding nothing.
  virtual std::vector<std::string> findAll(const std::string& path) { return find(path, false); }

  virtual bool fileExists(const std::string& path) = 0;       // an ordinary file, not hidden
  virtual bool directoryExists(const std::string& path) = 0;
  // Anything at all under exactly that name, as a write to path would replace it: hidden
  // files, directories, devices, links too. The directories on the way are found as for
  // reading, ignoring case where the exact name is missing; the last name never is, for on
  // a system that tells the case apart a twin that differs in case is another file.
  // Fails when the system cannot tell (a directory on the way that may not be searched, an
  // I/O error): a write must not take that for "nothing there".
  virtual bool entryExists(const std::string& path) = 0;

  // The name, in the projects' form, under which the file that a reading of path finds is
  // on disk: path where it exists as written, else the spelling the case-ignoring lookup
  // found; path when nothing is found. A project saved over itself is written under it, so
  // that the save replaces the very file it read.
  virtual std::string existingName(const std::string& path) { return path; }

  // The same file on disk, however the two paths are spelled; false when either is missing.
  virtual bool sameFile(const std::string& a, const std::string& b) = 0;
  // What two names of one file share (its device and file number), so that many names can be
  // sorted into files in one pass; nothing where the path names no file or the system gives
  // no such pair (then only sameFile can tell).
  virtual std::optional<FileIdentity> identity(const std::string&) { return std::nullopt; }

  virtual std::int64_t fileLength(const std::string& path) = 0;
  virtual FileStamp stamp(const std::string& path) = 0;
  virtual std::string readFile(const std::string& path) = 0;
  // The file's bytes handed to take a block at a time, for a look at a whole file that needs
  // no copy of it in memory; fails as readFile does.
  virtual void readPieces(const std::string& path, const std::function<void(std::string_view)>& take) {
    take(readFile(path));
  }
  // Fails as opening the file for reading would; reads nothing.
  virtual void checkReadable(const std::string& path) = 0;

  // The writing operations below (checkReplaceable too) take the last name of a path
  // exactly, as entryExists does; only reading finds a name ignoring case.

  // Fails, with a message that names the file and says why, when path exists and may not
  // be replaced by a new file: it is not an ordinary file (a directory, device, FIFO,
  // socket, or a link to one), the user may not write it, or it has several hard links,
  // which a new file would split. A symbolic link to an ordinary file is judged by that
  // file. A missing path passes.
  virtual void checkReplaceable(const std::string& path) = 0;

  // Writes the whole content or nothing: a temporary file in the target's directory (the
  // directory of the file a symbolic link names, the link staying), flushed to disk, then
  // beforeRename (when given; its failure leaves the target untouched), then renamed over
  // the target. An existing target keeps its owner and group where the user may set them,
  // its mode without setuid and setgid, its ACL and extended attributes; a new one gets
  // the process's umask. Refuses what checkReplaceable refuses.
  virtual void writeFileAtomic(const std::string& path, std::string_view content,
                               const std::function<void()>& beforeRename = {}) = 0;

  // A project saved over itself: content replaces path, and the file that path held stays as
  // backup (replacing what is there), as whole as writeFileAtomic makes it and refused where
  // it refuses. The file replaced must be original (its identity, where one is given): when
  // another program put a file of its own under the name meanwhile, nothing is replaced and
  // the save fails as changed on disk. Called with path's save lock held (lockForSave): a
  // layer may tidy away, beside path, what saves of it that were killed left.
  // The content comes from `write`, which hands it to its `put` in pieces, in order, and is
  // called once, before anything is replaced; what it throws stops the save and leaves
  // everything as it was. A layer may write the pieces into the new file as they come, so
  // that the whole text is never held at once: the looks at the names that precede the
  // writing are then made when the first pieces are ready, and a failure of one of them is
  // thrown only once `write` has returned, so that what the writer does and says comes first.
  using TextWriter = std::function<void(const std::function<void(std::string_view)>& put)>;
  virtual void replaceKeepingBackup(const std::string& path, const TextWriter& write, const std::string& backup,
                                    const std::optional<FileIdentity>& original);
  // A writer of a text that is there whole (it must outlive the call).
  static TextWriter textOf(std::string_view content) {
    return [content](const std::function<void(std::string_view)>& put) { put(content); };
  }

  // What the last write, done all the same, leaves to be said: its directory could not be
  // flushed to disk, so that a power cut may undo it. Nothing when all went well; said once.
  virtual std::optional<Failure> takeWarning() { return std::nullopt; }

  // A backup: the bytes of source at destination, replacing what is there, with the
  // source's own owner, mode (without setuid and setgid), ACL, extended attributes and
  // times. A symbolic link under the destination's name is itself replaced, never written
  // through: the backup is a copy beside the project, not a write into a file elsewhere.
  // Fails when destination is the source itself or may not be replaced.
  virtual void makeBackup(const std::string& source, const std::string& destination) = 0;

  // Copies a data file's bytes to exactly the destination path, as completely as
  // writeFileAtomic, keeping the source's modification time and its holes. A new file gets
  // the source's permissions under the process's umask, a replaced one keeps its own.
  // Fails when the destination exists and overwrite is false, and when it is the source.
  virtual void copyFile(const std::string& source, const std::string& destination, bool overwrite) = 0;
  // copyFile without overwriting, for a destination that may well exist: false, and nothing
  // done, when something has the destination's exact name or the destination (found as a
  // reading finds it) is the source itself; true when the copy was made.
  virtual bool copyFileIfAbsent(const std::string& source, const std::string& destination) {
    if (entryExists(destination) || sameFile(source, destination)) return false;
    copyFile(source, destination, false);
    return true;
  }

  // Waits for an exclusive lock on the file that path names (other saves of it, in this
  // program or another, take the same lock) and holds it while the object lives; nothing
  // when there is no such file or it is not an ordinary one (which is not even opened).
  // A lock still held by another after kLockPatienceMs fails the save (failure::kBusy): a save
  // takes milliseconds, so a longer hold is some other program that may never let go.
  virtual std::unique_ptr<FileLock> lockForSave(const std::string& path) = 0;

  // One directory whose parent exists.
  virtual void createDirectory(const std::string& path) = 0;
  virtual void deleteFile(const std::string& path) = 0;

  // Every entry of one directory, read once and not cached; fails when it cannot be read.
  virtual DirectoryListing listDirectory(const std::string& path) = 0;

  // The native name (UTF-8, "/" separators) that a project path reaches on this system, found
  // as existence and search find it, for a front end that hands the name to its own toolkit;
  // nothing for a path that names nothing here (a drive-letter path on POSIX), and nothing
  // from a file system that has no such names to give.
  virtual std::optional<std::string> resolve(const std::string&) { return std::nullopt; }
  // The native name a write to path goes to: where names differ from found ones (a system
  // whose lookup ignores case only as a fallback), the directory as resolve finds it and the
  // last component exactly as written.
  virtual std::optional<std::string> resolveTarget(const std::string& path) { return resolve(path); }

  // Where the paths of a drive letter are found on a system without drive letters (dir in
  // the project's form, for example "/mnt/c"); false where drive letters are the system's own.
  virtual bool mountDrive(char, const std::string&) { return false; }
  // No letter mounted any more, as before the first mountDrive.
  virtual void clearDrives() {}

  virtual std::vector<Volume> volumes() = 0;
  // The label of the volume that holds path; empty when there is none.
  virtual std::string volumeLabel(const std::string& path) = 0;

  // Told the bytes of the file being copied so far as copyFile goes, for a progress bar; an
  // empty function tells nobody. A layer that copies in one call tells nothing.
  void setCopyListener(std::function<void(std::int64_t)> listener) { m_copyListener = std::move(listener); }

 protected:
  const CodePage* m_codePage = &kWindows1251;
  std::function<void(std::int64_t)> m_copyListener;
};

// Today's way, where a file system has no better one: the backup copied from the project
// once the new text lies flushed beside it, then the rename. The project's identity is looked
// at on both sides of the copy, so that a file another program renamed in before the copy
// is neither copied into the backup nor replaced.
inline void FileSystem::replaceKeepingBackup(const std::string& path, const TextWriter& write,
                                             const std::string& backup, const std::optional<FileIdentity>& original) {
  std::string content;
  write([&](std::string_view piece) { content.append(piece); });
  auto stillOriginal = [&] {
    if (original && identity(path) != original)
      throw Failure(failure::kChangedOnDisk, Message(MessageId::FailChangedOnDisk).text(path), "FileSystem");
  };
  writeFileAtomic(path, content, [&] {
    stillOriginal();
    makeBackup(path, backup);
    stillOriginal();
  });
}

}  // namespace tamrel
