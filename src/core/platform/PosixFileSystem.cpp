// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/FileDescriptor.h"
#include "platform/PosixCalls.h"
#include "platform/TemporaryFiles.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathRules.h"
#include "text/PathText.h"

namespace tamrel {
namespace {

bool isDrivePath(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

// A pattern "stem.*" also matches the bare stem on Windows; here a name must have the dot.
bool hasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The text of strerror_r in either of its forms: strerror itself may share one buffer between
// threads.
[[maybe_unused]] const char* systemMessage(int result, const char* buffer) { return result == 0 ? buffer : ""; }
[[maybe_unused]] const char* systemMessage(const char* result, const char*) { return result; }

Failure errnoFailure(int err, const std::string& what) {
  auto about = [&](MessageId id) { return Message(id).text(what); };
  switch (err) {
    case ENOENT: case ENOTDIR: return Failure(failure::kPathNotFound, about(MessageId::FailPathNotFound), "FileSystem");
    case EACCES: case EPERM:
      return Failure(failure::kPermissionDenied, about(MessageId::FailPermissionDenied), "FileSystem");
    // Not the file's own mode: the whole file system takes no writing.
    case EROFS: return Failure(failure::kPermissionDenied, about(MessageId::FailReadOnlyFileSystem), "FileSystem");
    case EEXIST: return Failure(failure::kFileExists, about(MessageId::FailFileExists), "FileSystem");
    case ENOSPC: case EDQUOT: return Failure(failure::kDiskFull, about(MessageId::FailDiskFull), "FileSystem");
    case EISDIR: return Failure(75, about(MessageId::FailIsDirectory), "FileSystem");
    // Opening a socket, or a device without its driver.
    case ENXIO: case ENODEV: return Failure(75, about(MessageId::FailNotOrdinary), "FileSystem");
    // The system's own words for these would be English in a Russian box.
    case ENAMETOOLONG: return Failure(failure::kIoError, about(MessageId::FailNameTooLong), "FileSystem");
    case ELOOP: return Failure(failure::kIoError, about(MessageId::FailLinkLoop), "FileSystem");
    default: {
      char buffer[256] = {};
      auto sys = cp1251::fromUtf8(systemMessage(::strerror_r(err, buffer, sizeof buffer), buffer));
      return Failure(failure::kIoError, Message(MessageId::FailIo).text(sys ? *sys : std::string()).text(what),
                     "FileSystem");
    }
  }
}

Failure notFound(const std::string& path) {
  return Failure(failure::kFileNotFound, Message(MessageId::FailFileNotFound).text(path), "FileSystem");
}

bool statOf(const std::string& native, struct stat& st) { return ::stat(native.c_str(), &st) == 0; }

std::string parentOf(const std::string& native) {
  auto p = native.find_last_of('/');
  if (p == std::string::npos) return ".";
  if (p == 0) return "/";
  return native.substr(0, p);
}

std::string baseOf(const std::string& native) {
  auto p = native.find_last_of('/');
  return p == std::string::npos ? native : native.substr(p + 1);
}

// One spelling of a directory for the listing cache: "./a", "a/" and "a" are the same.
std::string dirKey(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  while (dir.size() > 2 && dir.compare(0, 2, "./") == 0) dir.erase(0, 2);
  return dir.empty() ? "." : dir;
}

// The process's umask, read once before any thread starts. The kernel reports it in
// /proc/self/status; only where that is missing is it read by setting it, the one moment
// when no other thread can be creating a file under the wrong mask.
mode_t readUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}
const mode_t g_umask = readUmask();

Failure notOrdinary(const std::string& path) {
  return Failure(75, Message(MessageId::FailNotOrdinary).text(path), "FileSystem");
}

Failure readOnly(const std::string& path) {
  return Failure(failure::kPermissionDenied, Message(MessageId::FailReadOnly).text(path), "FileSystem");
}

Failure hardLinked(const std::string& path, nlink_t links) {
  return Failure(failure::kPermissionDenied,
                 Message(MessageId::FailHardLinked).number(static_cast<std::int64_t>(links)).text(path), "FileSystem");
}

// Whether dir's sticky bit keeps this process from renaming or removing a name of a file
// that owner owns: there only the file's owner, the directory's owner and the superuser may.
bool stickyForbids(const std::string& dir, uid_t owner) {
  const uid_t me = ::geteuid();
  if (me == 0 || owner == me) return false;
  struct stat d;
  return ::stat(dir.c_str(), &d) == 0 && (d.st_mode & S_ISVTX) != 0 && d.st_uid != me;
}

// Where a write to a native name lands: a symbolic link is followed to the file it names,
// which must be an ordinary file the user may write, with no other hard link.
struct Landing {
  std::string native;
  bool exists = false;
};

// With followLink false a link is the name that is replaced, whatever it points to.
Landing landingOf(const std::string& projectPath, const std::string& native, bool followLink = true) {
  Landing l{native};
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0) {
    if (errno == ENOENT) return l;
    throw errnoFailure(errno, projectPath);
  }
  if (S_ISLNK(st.st_mode)) {
    if (!followLink) return l;
    char real[PATH_MAX];
    if (::realpath(native.c_str(), real) == nullptr || ::stat(real, &st) != 0) throw notOrdinary(projectPath);
    l.native = real;
  }
  if (S_ISDIR(st.st_mode)) throw errnoFailure(EISDIR, projectPath);
  if (!S_ISREG(st.st_mode)) throw notOrdinary(projectPath);
  if (st.st_nlink > 1) throw hardLinked(projectPath, st.st_nlink);
  // A file without a write bit for anyone is read-only for everyone: the superuser, whom the
  // kernel lets write anything, is asked to respect it too, as rm asks even him.
  if ((st.st_mode & 0222) == 0) throw readOnly(projectPath);
  if (::faccessat(AT_FDCWD, l.native.c_str(), W_OK, AT_EACCESS) != 0) {
    if (errno == EACCES || errno == EPERM) throw readOnly(projectPath);
    throw errnoFailure(errno, projectPath);
  }
  // Writable, but in a directory such as /tmp another user's file cannot be replaced there.
  if (stickyForbids(parentOf(l.native), st.st_uid)) throw errnoFailure(EPERM, projectPath);
  l.exists = true;
  return l;
}

void writeAll(int fd, const char* data, std::size_t size, off_t at, const std::string& projectPath) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw errnoFailure(errno, projectPath);
    }
    data += n;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Copies the bytes of in (whose stat is source) to out at the same places, skipping the
// holes of a sparse file, and gives out the same length.
void copyBytes(int in, int out, const struct stat& sourceStat, const std::string& source,
               const std::string& destination, const std::function<void(std::int64_t)>& listener) {
  const off_t size = sourceStat.st_size;
  std::vector<char> buf(static_cast<std::size_t>(std::clamp<off_t>(size, 1, 1 << 16)));
  off_t written = 0;  // the end of the last bytes written
  auto copyRange = [&](off_t from, off_t to) {
    while (from < to) {
      const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - from, static_cast<off_t>(buf.size())));
      ssize_t n = ::pread(in, buf.data(), want, from);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw errnoFailure(errno, source);
      }
      if (n == 0) break;  // the source became shorter while it was copied
      writeAll(out, buf.data(), static_cast<std::size_t>(n), from, destination);
      from += n;
      written = from;
      if (listener) listener(static_cast<std::int64_t>(written));
    }
  };
  off_t pos = 0;
  // A file with as many blocks as its length needs has no hole to look for.
  if (static_cast<off_t>(sourceStat.st_blocks) * 512 >= size) {
    copyRange(0, size);
    pos = size;
  }
  while (pos < size) {
    const off_t data = ::lseek(in, pos, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // only a hole is left
      copyRange(pos, size);       // no hole search on this file system: copy it all
      pos = size;
      break;
    }
    off_t hole = ::lseek(in, data, SEEK_HOLE);
    if (hole < 0) hole = size;
    copyRange(data, std::min(hole, size));
    pos = hole;
  }
  if (written != size && ::ftruncate(out, size) != 0) throw errnoFailure(errno, destination);
}

// Every extended attribute of the file at native (its ACL is one) onto fd. The security
// and trusted namespaces are for the system to set: where it does not let the user, they
// are left to it; any other attribute that cannot be copied fails the write, so that an
// ACL is never dropped in silence.
void copyAttributes(const std::string& native, int fd, const std::string& projectPath) {
  ssize_t size = ::listxattr(native.c_str(), nullptr, 0);
  if (size < 0) {
    if (errno == ENOTSUP) return;
    throw errnoFailure(errno, projectPath);
  }
  std::vector<char> names(static_cast<std::size_t>(size) + 1);
  size = ::listxattr(native.c_str(), names.data(), names.size());
  if (size < 0) throw errnoFailure(errno, projectPath);
  std::vector<char> value;
  for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
    ssize_t length = ::getxattr(native.c_str(), name, nullptr, 0);
    if (length < 0) continue;  // gone meanwhile
    value.resize(static_cast<std::size_t>(length) + 1);
    length = ::getxattr(native.c_str(), name, value.data(), value.size());
    if (length < 0) continue;
    if (::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(length), 0) != 0) {
      const bool systemOwned = std::strncmp(name, "security.", 9) == 0 || std::strncmp(name, "trusted.", 8) == 0;
      if (systemOwned && (errno == EPERM || errno == ENOTSUP || errno == EACCES)) continue;
      throw errnoFailure(errno, projectPath);
    }
  }
}

// A mode the file system cannot hold (FAT, exFAT) is skipped, not a failure: the file there
// gets what the file system gives every file.
bool modeNotHeld(int err) { return err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP || err == EPERM; }

// A feature the file system does not have, as a call for it says.
bool lacksFeature(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP; }

// A temporary file beside the file it is made for. Its name tells which file that is (see
// temporaryName); it is remembered for the signal cleanup, and locked (flock) by the program
// writing it from before it has a name until that name is gone, so that a save of the same
// file can tell a temporary that a killed run left (unlocked) from one that is being written.
// fd is the file written; lock holds the lock and stays open past fd's close, which comes
// before the rename so that a late write error is seen.
struct Temporary {
  std::string name;
  FileDescriptor fd;
  FileDescriptor lock;
  int slot = -1;
};

// The program is ending by a signal: nothing more is begun.
Failure ending(const std::string& projectPath) {
  return Failure(failure::kIoError, Message(MessageId::FailIo).text("Interrupted").text(projectPath), "FileSystem");
}

// The names a temporary made for the file nativeTarget takes, in its directory: ".~tmr", eight
// hexadecimal digits of a hash of the target's own name, and a slot digit. A write takes the
// first free slot; a save of the target looks at exactly these names for what a killed write
// left (no listing of a big directory), and never at a name that another program, or another
// file of this directory, would use (but for a hash collision, which the lock still guards).
constexpr int kTemporarySlots = 8;

std::string temporaryName(const std::string& dir, const std::string& nativeTarget, int slot) {
  const std::size_t sep = nativeTarget.find_last_of('/');
  std::uint32_t hash = 2166136261u;  // FNV-1a over the bytes of the name
  for (std::size_t i = sep == std::string::npos ? 0 : sep + 1; i < nativeTarget.size(); ++i)
    hash = (hash ^ static_cast<unsigned char>(nativeTarget[i])) * 16777619u;
  char tail[16];
  std::snprintf(tail, sizeof tail, "%08x%x", static_cast<unsigned>(hash), static_cast<unsigned>(slot));
  return (dir == "/" ? "/" : dir + "/") + ".~tmr" + tail;
}

bool sameIdentity(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Locks fd, the file just created under name, for its writer: false when the file is not
// there any more or another has it (a save's clean-up that took it for a killed run's between
// its creation and this lock); the caller then takes the next slot.
bool lockNew(PosixCalls& calls, int fd, const std::string& name) {
  if (calls.flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &named) == 0 && sameIdentity(held, named);
}

// Removes what writes of nativeTarget that did not end (SIGKILL, a power cut) left under its
// temporary names: a file there that no live writer locks. Called by a save under the
// project's save lock, once its own new file and backup are in place, so that what a killed
// save left (its new text, or the original it had just exchanged out) goes only when a newer
// backup has taken its place. What is not an ordinary file with one name is no temporary of
// ours and stays; so does anything that cannot be opened or removed: this is tidying, and a
// failure of it fails nothing. A write takes the first free slot, so that what killed writes
// left fills the first slots: the look ends at the first free one, unless everySlot (every
// name is taken, and a write needs one).
void removeLeftTemporaries(PosixCalls& calls, const std::string& dir, const std::string& nativeTarget,
                           bool everySlot = false) {
  for (int slot = 0; slot < kTemporarySlots; ++slot) {
    const std::string name = temporaryName(dir, nativeTarget, slot);
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    FileDescriptor fd(calls.open(name.c_str(), O_RDONLY | flags, 0));
    if (!fd && errno == EACCES) fd = FileDescriptor(calls.open(name.c_str(), O_WRONLY | flags, 0));
    if (!fd) {
      if (errno == ENOENT && !everySlot) return;
      continue;
    }
    struct stat held, named;
    if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) || held.st_nlink != 1) continue;
    if (calls.flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a live writer's
    // Removed while locked, and only while the name still holds the file that was locked.
    if (::lstat(name.c_str(), &named) == 0 && sameIdentity(held, named)) ::unlink(name.c_str());
  }
}

// A second descriptor of the unnamed file fd, holding its writer's lock: open past fd's close,
// until the file's name is gone.
FileDescriptor lockedTwin(PosixCalls& calls, int fd, const std::string& projectPath) {
  if (calls.flock(fd, LOCK_EX | LOCK_NB) != 0) throw errnoFailure(errno, projectPath);
  FileDescriptor twin(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!twin) throw errnoFailure(errno, projectPath);
  return twin;
}

// Offers the target's temporary names to make in turn until it takes one (true); false says
// the name is taken. When every name is taken (killed writes left them all), what no live
// writer holds is removed and the names are offered once more.
template <class Make>
void onFreeName(PosixCalls& calls, const std::string& dir, const std::string& nativeTarget,
                const std::string& projectPath, Make make) {
  for (int round = 0; round < 2; ++round) {
    for (int slot = 0; slot < kTemporarySlots; ++slot)
      if (make(temporaryName(dir, nativeTarget, slot))) return;
    removeLeftTemporaries(calls, dir, nativeTarget, true);
  }
  throw errnoFailure(EEXIST, projectPath);
}

// A named temporary for nativeTarget, created empty for writing and locked.
Temporary createTemporary(PosixCalls& calls, const std::string& dir, const std::string& nativeTarget,
                          const std::string& projectPath) {
  Temporary tmp;
  onFreeName(calls, dir, nativeTarget, projectPath, [&](const std::string& name) {
    // Remembered and created under one Hold: a signal's removal comes before both or after
    // both, never between them.
    const temporary::Hold hold;
    if (hold.ending()) throw ending(projectPath);
    const int remembered = temporary::remember(name.c_str());
    FileDescriptor fd(calls.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd) {
      const int err = errno;
      temporary::forget(remembered);
      if (err != EEXIST) throw errnoFailure(err, projectPath);
      return false;
    }
    if (!lockNew(calls, fd.get(), name)) {
      temporary::forget(remembered);  // the name is another's now: not removed by us
      return false;
    }
    FileDescriptor lock(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!lock) {
      const int err = errno;
      ::unlink(name.c_str());
      temporary::forget(remembered);
      throw errnoFailure(err, projectPath);
    }
    tmp = {name, std::move(fd), std::move(lock), remembered};
    return true;
  });
  return tmp;
}

// Names the unnamed file fd, locked by its writer, under the first free temporary name of
// nativeTarget, remembered for the signal cleanup; called under a Hold. False, and nothing
// named, where this system cannot name an unnamed file (no /proc, no hard links).
bool nameUnnamed(PosixCalls& calls, int fd, const std::string& dir, const std::string& nativeTarget,
                 const std::string& projectPath, std::string& name, int& remembered) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  bool linkless = false;
  onFreeName(calls, dir, nativeTarget, projectPath, [&](const std::string& candidate) {
    const int slot = temporary::remember(candidate.c_str());
    if (calls.linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      name = candidate;
      remembered = slot;
      return true;
    }
    const int err = errno;
    temporary::forget(slot);
    if (err == EEXIST) return false;
    struct stat st;
    if ((err == ENOENT && ::stat(self.c_str(), &st) != 0) || lacksFeature(err) || err == EPERM || err == EMLINK) {
      linkless = true;
      return true;
    }
    throw errnoFailure(err, projectPath);
  });
  return !linkless;
}

// Flushes a directory's entries to disk; 0, or the errno of the failure.
int syncDirectory(PosixCalls& calls, const std::string& dir) {
  const FileDescriptor dfd(calls.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!dfd) return errno;
  return calls.fsyncDirectory(dfd.get()) == 0 ? 0 : errno;
}

// A directory whose entries may be added but not renamed or removed (append-only or
// immutable: chattr +a, +i): a temporary named there could never be taken away again, so the
// write is refused before anything is named.
void refuseAppendOnly(const std::string& dir, const std::string& projectPath) {
  const FileDescriptor dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
  int flags = 0;
  if (!dfd || ::ioctl(dfd.get(), FS_IOC_GETFLAGS, &flags) != 0) return;  // no such flags here
  if (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL))
    throw Failure(failure::kPermissionDenied, Message(MessageId::FailAppendOnly).text(projectPath), "FileSystem");
}

class PosixFileLock final : public FileLock {
 public:
  explicit PosixFileLock(FileDescriptor fd) : m_fd(std::move(fd)) {}

 private:
  FileDescriptor m_fd;  // the lock goes with it
};

}  // namespace

std::string PosixFileSystem::nativeOf(const std::string& path) const { return m_codePage->toUtf8(slashes(path)); }

std::string PosixFileSystem::projectOf(const std::string& native) const {
  auto converted = m_codePage->fromUtf8(native);
  return converted ? *converted : native;
}

namespace {

std::string upperOfNative(const std::string& native, const CodePage& codePage) {
  auto cp = codePage.fromUtf8(native);
  return cp ? codePage.upper(*cp) : std::string();
}

}  // namespace

void PosixFileSystem::Listing::add(const std::string& native, unsigned char type, const CodePage& codePage) {
  std::string upper = upperOfNative(native, codePage);
  if (upper.empty()) return;
  auto [from, to] = byUpper.equal_range(upper);
  for (auto it = from; it != to; ++it) {
    if (it->second.native != native) continue;
    it->second.type = type;  // replaced, not new
    return;
  }
  if (ordered) ordered->emplace(upper, native);
  byUpper.emplace(std::move(upper), Entry{native, type});
}

unsigned char PosixFileSystem::Listing::typeOf(const std::string& upper, const std::string& native) const {
  auto [from, to] = byUpper.equal_range(upper);
  for (auto it = from; it != to; ++it)
    if (it->second.native == native) return it->second.type;
  return DT_UNKNOWN;
}

void PosixFileSystem::Listing::remove(const std::string& native, const CodePage& codePage) {
  const std::string upper = upperOfNative(native, codePage);
  auto [from, to] = byUpper.equal_range(upper);
  for (auto it = from; it != to; ++it) {
    if (it->second.native != native) continue;
    byUpper.erase(it);
    break;
  }
  if (ordered) ordered->erase({upper, native});
}

const std::set<std::pair<std::string, std::string>>& PosixFileSystem::Listing::inOrder() {
  if (!ordered) {
    // Sorted first: a set made from pairs in order is built without a search for each.
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(byUpper.size());
    for (const auto& [upper, entry] : byUpper) pairs.emplace_back(upper, entry.native);
    std::sort(pairs.begin(), pairs.end());
    ordered.emplace(std::make_move_iterator(pairs.begin()), std::make_move_iterator(pairs.end()));
  }
  return *ordered;
}

PosixFileSystem::Listing& PosixFileSystem::listing(const std::string& nativeDir) {
  const std::string key = dirKey(nativeDir);
  auto it = m_listings.find(key);
  if (it != m_listings.end()) return it->second;
  // Gathered first, so that the table is made at its size once instead of growing.
  std::vector<Listing::Entry> natives;
  int error = 0;
  if (DIR* d = ::opendir(key.c_str())) {
    errno = 0;
    while (dirent* e = ::readdir(d)) {
      const char* n = e->d_name;
      if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
      natives.push_back({n, e->d_type});
      errno = 0;
    }
    error = errno;
    ::closedir(d);
  } else {
    error = errno;
  }
  Listing entries;
  entries.error = error;
  entries.byUpper.reserve(natives.size());
  for (Listing::Entry& entry : natives) {
    std::string upper = upperOfNative(entry.native, *m_codePage);
    if (!upper.empty()) entries.byUpper.emplace(std::move(upper), std::move(entry));
  }
  return m_listings.emplace(key, std::move(entries)).first->second;
}

void PosixFileSystem::noteAdded(const std::string& native, unsigned char type) {
  auto it = m_listings.find(dirKey(parentOf(native)));
  if (it != m_listings.end()) it->second.add(baseOf(native), type, *m_codePage);
}

void PosixFileSystem::noteRemoved(const std::string& native) {
  auto it = m_listings.find(dirKey(parentOf(native)));
  if (it != m_listings.end()) it->second.remove(baseOf(native), *m_codePage);
}

std::optional<std::string> PosixFileSystem::matchChild(const std::string& nativeDir, const std::string& component,
                                                      bool exactMissing) {
  std::string exact = (nativeDir == "/" ? "/" : nativeDir + "/") + component;
  struct stat st;
  if (!exactMissing && ::lstat(exact.c_str(), &st) == 0) return exact;
  auto cp = m_codePage->fromUtf8(component);
  if (!cp) return std::nullopt;
  const Listing& l = listing(nativeDir);
  const std::string wanted = m_codePage->upper(*cp);
  // Of several spellings of one name, the first in the order of native names.
  auto [from, to] = l.byUpper.equal_range(wanted);
  if (from == to) return std::nullopt;
  const std::string* first = &from->second.native;
  for (auto it = std::next(from); it != to; ++it)
    if (it->second.native < *first) first = &it->second.native;
  return (nativeDir == "/" ? "/" : nativeDir + "/") + *first;
}

bool PosixFileSystem::mountDrive(char letter, const std::string& dir) {
  m_drives[static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))] = dir;
  forgetListings();
  return true;
}

void PosixFileSystem::clearDrives() {
  m_drives.clear();
  forgetListings();
}

std::optional<std::string> PosixFileSystem::onMountedDrive(const std::string& path) const {
  auto it = m_drives.find(static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))));
  // A mount that is itself a drive path would be looked up in a circle.
  if (it == m_drives.end() || isDrivePath(it->second)) return std::nullopt;
  const std::string mounted = withoutClosingSeparators(it->second);
  const std::string rest = path.substr(2);
  return mounted + (rest.empty() || rest[0] == '/' || rest[0] == '\\' ? rest : "/" + rest);
}

std::optional<std::string> PosixFileSystem::resolve(const std::string& path) {
  if (!path.empty() && isDrivePath(path)) {
    auto mounted = onMountedDrive(path);
    return mounted ? resolve(*mounted) : std::nullopt;
  }
  if (path.empty()) return std::nullopt;
  const std::string native = nativeOf(path);
  // A directory seen before in this command is taken as it was seen.
  if (native.back() == '/' && m_directories.count(dirKey(native))) return native;
  struct stat st;
  if (::lstat(native.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) m_directories.insert(dirKey(native));
    return native;
  }
  return resolveMissing(native);
}

bool PosixFileSystem::isDirectory(const std::string& native) {
  std::string key = dirKey(native);
  if (m_directories.count(key)) return true;
  struct stat st;
  if (!statOf(native, st) || !S_ISDIR(st.st_mode)) return false;
  m_directories.insert(std::move(key));
  return true;
}

std::optional<std::string> PosixFileSystem::resolveExisting(const std::string& path, struct stat& st) {
  if (!path.empty() && isDrivePath(path)) {
    auto mounted = onMountedDrive(path);
    return mounted ? resolveExisting(*mounted, st) : std::nullopt;
  }
  if (path.empty()) return std::nullopt;
  const std::string native = nativeOf(path);
  if (statOf(native, st)) return native;
  // A link that leads nowhere is what resolve finds, and it leads to nothing.
  if (::lstat(native.c_str(), &st) == 0) return std::nullopt;
  auto r = resolveMissing(native);
  // The name as written is already known to be missing.
  if (!r || *r == native || !statOf(*r, st)) return std::nullopt;
  return r;
}

std::optional<std::string> PosixFileSystem::resolveMissing(const std::string& native) {
  // Most missing names are a new file in a directory spelled exactly: one look at the
  // directory and its listing, not a walk from the root.
  if (native.back() != '/') {
    const std::string parent = parentOf(native);
    if (parent != native && isDirectory(parent)) {
      const std::string base = baseOf(native);
      // parent + "/" + base is the native name itself, just found missing.
      std::string result = matchChild(parent, base, true).value_or((parent == "/" ? "/" : parent + "/") + base);
      if (native[0] != '/' && result.rfind("./", 0) == 0 && native.rfind("./", 0) != 0) result = result.substr(2);
      return result;
    }
  }
  // Walk the components, matching each one ignoring case where the exact name is missing.
  std::string current = native[0] == '/' ? "/" : ".";
  std::size_t i = 0;
  std::vector<std::string> parts;
  while (i <= native.size()) {
    std::size_t j = native.find('/', i);
    if (j == std::string::npos) j = native.size();
    if (j > i) parts.push_back(native.substr(i, j - i));
    i = j + 1;
  }
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string& part = parts[k];
    if (part == "." || part == "..") {
      current = (current == "/" ? "/" : current + "/") + part;
      continue;
    }
    auto next = matchChild(current, part);
    if (!next) {
      if (k + 1 == parts.size()) {
        // The last component is missing: the resolved directory and the name as written.
        std::string result = (current == "/" ? "/" : current + "/") + part;
        if (native[0] != '/' && result.rfind("./", 0) == 0) result = result.substr(2);
        return result;
      }
      return std::nullopt;
    }
    current = *next;
  }
  if (native[0] != '/' && current.rfind("./", 0) == 0) current = current.substr(2);
  if (!native.empty() && native.back() == '/' && current != "/") current += '/';
  return current;
}

std::optional<std::string> PosixFileSystem::resolveTarget(const std::string& path) {
  if (!path.empty() && isDrivePath(path)) {
    auto mounted = onMountedDrive(path);
    return mounted ? resolveTarget(*mounted) : std::nullopt;
  }
  if (path.empty()) return std::nullopt;
  const std::size_t sep = path.find_last_of("\\/");
  if (sep == std::string::npos) return nativeOf(path);
  auto dir = resolve(path.substr(0, sep + 1));
  if (!dir) return std::nullopt;
  if (dir->back() != '/') *dir += '/';
  return *dir + nativeOf(path.substr(sep + 1));
}

std::string PosixFileSystem::existingName(const std::string& path) {
  auto r = resolve(path);
  struct stat st;
  if (!r || ::lstat(r->c_str(), &st) != 0) return path;
  auto converted = m_codePage->fromUtf8(*r);
  return converted ? *converted : path;
}

std::string PosixFileSystem::currentDir() {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) throw errnoFailure(errno, "getcwd");
    buf.resize(buf.size() * 2);
  }
  return projectOf(buf.data());
}

std::vector<std::string> PosixFileSystem::find(const std::string& path, bool directoriesToo) {
  return findIn(path, directoriesToo, false);
}

std::vector<std::string> PosixFileSystem::findAll(const std::string& path) { return findIn(path, false, true); }

std::vector<std::string> PosixFileSystem::findIn(const std::string& path, bool directoriesToo, bool strict) {
  std::vector<std::string> found;
  if (!path.empty() && isDrivePath(path)) {
    auto mounted = onMountedDrive(path);
    return mounted ? findIn(*mounted, directoriesToo, strict) : found;
  }
  if (path.empty()) return found;
  const std::string dirPart = DirName(path);
  std::string nativeDir = ".";
  std::string fileName = path;  // a bare name is looked for in the current directory
  if (dirPart.find_first_of("\\/") != std::string::npos) {
    fileName = path.substr(dirPart.size());
    auto resolvedDir = resolve(dirPart);
    if (!resolvedDir) return found;
    nativeDir = *resolvedDir;
    if (nativeDir.size() > 1 && nativeDir.back() == '/') nativeDir.pop_back();
  }
  if (!isDirectory(nativeDir)) return found;
  auto accept = [&](const std::string& nativeName, unsigned char type = DT_UNKNOWN) {
    if (nativeName.empty() || nativeName[0] == '.') return false;
    // What the listing saw is taken where it tells; a link is followed to what it names.
    if (type == DT_REG) return true;
    if (type == DT_DIR) return directoriesToo;
    struct stat s;
    if (!statOf((nativeDir == "/" ? "/" : nativeDir + "/") + nativeName, s)) return false;
    return S_ISREG(s.st_mode) || (directoriesToo && S_ISDIR(s.st_mode));
  };
  if (fileName.empty()) {
    // The directory itself, as a search for "dir\" finds it; without directories, its files.
    if (directoriesToo) return {"."};
    fileName = "*";
  }
  if (hasWildcard(fileName)) {
    const std::string pattern = m_codePage->upper(fileName);
    // Only the names that begin with the pattern's literal part are looked at: a family
    // "stem.*" in a directory of thousands of files is a few names.
    const std::string literal = pattern.substr(0, pattern.find_first_of("*?"));
    Listing& dirListing = listing(nativeDir);
    if (strict && dirListing.error != 0) throw errnoFailure(dirListing.error, DirName(path));
    const auto& l = dirListing.inOrder();
    std::vector<std::string> natives;
    for (auto it = l.lower_bound({literal, std::string()}); it != l.end() && it->first.compare(0, literal.size(), literal) == 0;
         ++it)
      if (wildcardMatch(pattern, it->first) && accept(it->second, dirListing.typeOf(it->first, it->second)))
        natives.push_back(it->second);
    std::sort(natives.begin(), natives.end());
    for (const std::string& native : natives) found.push_back(projectOf(native));
    return found;
  }
  const std::string exactName = nativeOf(fileName);
  struct stat s;
  if (statOf((nativeDir == "/" ? "/" : nativeDir + "/") + exactName, s)) {
    // The name as written is there: what matchChild would find, looked at once.
    if (exactName[0] != '.' && (S_ISREG(s.st_mode) || (directoriesToo && S_ISDIR(s.st_mode))))
      found.push_back(projectOf(exactName));
    return found;
  }
  auto child = matchChild(nativeDir, exactName);
  if (child && accept(baseOf(*child))) found.push_back(projectOf(baseOf(*child)));
  return found;
}

bool PosixFileSystem::fileExists(const std::string& path) {
  struct stat st;
  return resolveExisting(path, st) && S_ISREG(st.st_mode);
}

bool PosixFileSystem::directoryExists(const std::string& path) {
  auto r = resolve(path);
  return r && isDirectory(*r);
}

bool PosixFileSystem::sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (!resolveExisting(a, sa) || !resolveExisting(b, sb)) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<FileIdentity> PosixFileSystem::identity(const std::string& path) {
  struct stat st;
  if (!resolveExisting(path, st)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::int64_t PosixFileSystem::fileLength(const std::string& path) {
  struct stat st;
  if (!resolveExisting(path, st) || !S_ISREG(st.st_mode)) throw notFound(path);
  return static_cast<std::int64_t>(st.st_size);
}

FileStamp PosixFileSystem::stamp(const std::string& path) {
  struct stat st;
  if (!resolveExisting(path, st)) return {};
  return {static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

std::string PosixFileSystem::readFile(const std::string& path) {
  std::string bytes;
  readBlocks(path, [&](off_t size) { bytes.reserve(static_cast<std::size_t>(size)); },
             [&](std::string_view block) { bytes.append(block); });
  return bytes;
}

void PosixFileSystem::readPieces(const std::string& path, const std::function<void(std::string_view)>& take) {
  readBlocks(path, [](off_t) {}, take);
}

template <class Sized, class Take>
void PosixFileSystem::readBlocks(const std::string& path, Sized sized, Take take) {
  struct stat st;
  const auto r = resolveExisting(path, st);
  if (!r) throw notFound(path);
  if (S_ISDIR(st.st_mode)) throw errnoFailure(EISDIR, path);
  const FileDescriptor fd(::open(r->c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw errnoFailure(errno, path);
  sized(st.st_size);
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw errnoFailure(errno, path);
    }
    if (n == 0) break;
    take(std::string_view(buf, static_cast<std::size_t>(n)));
  }
}

void PosixFileSystem::checkReadable(const std::string& path) {
  struct stat st;
  const auto r = resolveExisting(path, st);
  if (!r) throw notFound(path);
  if (S_ISDIR(st.st_mode)) throw errnoFailure(EISDIR, path);
  if (!FileDescriptor(::open(r->c_str(), O_RDONLY | O_CLOEXEC))) throw errnoFailure(errno, path);
}

// What a new file gets besides its bytes.
struct PosixFileSystem::WriteMeta {
  // The file whose owner, group, mode and extended attributes it takes; empty: newMode.
  std::string from;
  mode_t newMode = 0666 & ~g_umask;
  std::optional<struct timespec> mtime;  // its modification time, when kept from a source
  bool durable = true;                   // flushed to disk with its directory before it counts
  bool replace = true;                   // false: a file that appeared meanwhile is not replaced
  std::function<void()> beforeRename;
};

void PosixFileSystem::noteUnflushed(int err, const std::string& projectPath) {
  if (err == 0) return;
  const Failure f = errnoFailure(err, projectPath);
  m_warning = Failure(f.number, Message(MessageId::WarnDirectoryNotFlushed).failure(f), "FileSystem");
}

namespace {

// The owner, group, mode and extended attributes of the file at from, onto the new file fd.
void takeMetadata(PosixCalls& calls, const std::string& from, int fd, const std::string& projectPath) {
  struct stat st;
  if (::stat(from.c_str(), &st) != 0) throw errnoFailure(errno, projectPath);
  // The owner first: changing it clears set-id bits, and the mode is set after it anyway.
  // A user who may not give the file away keeps at least the group where that is allowed.
  if (calls.fchown(fd, st.st_uid, st.st_gid) != 0) (void)calls.fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  // Never setuid or setgid: the new file is not what was vetted.
  if (calls.fchmod(fd, st.st_mode & 01777) != 0 && !modeNotHeld(errno)) throw errnoFailure(errno, projectPath);
  // After the mode: an ACL sets the group bits from its mask, which are the source's own.
  copyAttributes(from, fd, projectPath);
}

}  // namespace

template <class Fill>
bool PosixFileSystem::createUnnamed(const std::string& projectPath, const std::string& nativeTarget, Fill& fill,
                                    const WriteMeta& meta) {
  const std::string dir = parentOf(nativeTarget);
  // The mode is given at creation, under the umask, as any new file gets it.
  FileDescriptor fd(m_calls->openUnnamed(dir.c_str(), O_WRONLY | O_CLOEXEC, meta.newMode));
  if (!fd) {
    const int err = errno;
    if (lacksFeature(err) || err == EISDIR) return false;
    throw errnoFailure(err, projectPath);
  }
  fill(fd.get());
  if (meta.mtime) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, *meta.mtime};
    if (::futimens(fd.get(), times) != 0) throw errnoFailure(errno, projectPath);
  }
  if (meta.durable && m_calls->fsync(fd.get()) != 0) throw errnoFailure(errno, projectPath);
  // Linked by its descriptor's name under /proc, which fails where something has the name.
  const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
  if (m_calls->linkat(AT_FDCWD, self.c_str(), AT_FDCWD, nativeTarget.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    const int err = errno;
    struct stat st;
    if (err == ENOENT && ::stat(self.c_str(), &st) != 0) return false;  // no /proc here
    // No hard links on this file system (FAT, exFAT): a named temporary takes the copy.
    if (lacksFeature(err) || err == EPERM || err == EMLINK) return false;
    throw errnoFailure(err, projectPath);
  }
  if (fd.close() != 0) throw errnoFailure(errno, projectPath);
  if (meta.durable) noteUnflushed(syncDirectory(*m_calls, dir), projectPath);
  noteAdded(nativeTarget);
  // What killed writes of this file left beside it is stale now.
  removeLeftTemporaries(*m_calls, dir, nativeTarget);
  return true;
}

template <class Fill>
void PosixFileSystem::replaceAtomically(const std::string& projectPath, const std::string& nativeTarget, Fill fill,
                                        const WriteMeta& meta) {
  const std::string dir = parentOf(nativeTarget);
  if (meta.durable) m_warning.reset();
  // A new file that replaces nothing is made without a name and linked into place whole: one
  // change of its directory instead of two, and nothing that a signal would have to remove.
  if (!meta.replace && meta.from.empty() && m_unnamedFiles) {
    if (createUnnamed(projectPath, nativeTarget, fill, meta)) return;
    m_unnamedFiles = false;  // not on this system: named temporary files from now on
  }
  refuseAppendOnly(dir, projectPath);
  // The new file is made unnamed where the system can, and named only for its last step, so
  // that a kill or a power cut while it is written leaves nothing behind.
  Temporary tmp;
  if (m_unnamedFiles) {
    tmp.fd = FileDescriptor(m_calls->openUnnamed(dir.c_str(), O_WRONLY | O_CLOEXEC, meta.newMode));
    if (!tmp.fd) {
      if (!lacksFeature(errno) && errno != EISDIR) throw errnoFailure(errno, projectPath);
      m_unnamedFiles = false;
    } else {
      tmp.lock = lockedTwin(*m_calls, tmp.fd.get(), projectPath);
    }
  }
  const bool unnamed = static_cast<bool>(tmp.fd);
  if (!unnamed) tmp = createTemporary(*m_calls, dir, nativeTarget, projectPath);
  auto discard = [&] {
    tmp.fd.close();
    if (!tmp.name.empty()) ::unlink(tmp.name.c_str());
    temporary::forget(tmp.slot);
  };
  bool linkless = false;  // the unnamed file could not be given a name: named from the start
  try {
    fill(tmp.fd.get());
    if (!meta.from.empty()) {
      takeMetadata(*m_calls, meta.from, tmp.fd.get(), projectPath);
    } else if (m_calls->fchmod(tmp.fd.get(), meta.newMode) != 0 && !modeNotHeld(errno)) {
      throw errnoFailure(errno, projectPath);
    }
    if (meta.mtime) {
      const struct timespec times[2] = {{0, UTIME_OMIT}, *meta.mtime};
      if (::futimens(tmp.fd.get(), times) != 0) throw errnoFailure(errno, projectPath);
    }
    if (meta.durable && m_calls->fsync(tmp.fd.get()) != 0) throw errnoFailure(errno, projectPath);
    if (!unnamed && tmp.fd.close() != 0) throw errnoFailure(errno, projectPath);
    if (meta.beforeRename) meta.beforeRename();
    // Named and renamed under one Hold: no signal ends the program between the two.
    const temporary::Hold hold;
    if (unnamed) {
      if (hold.ending()) throw ending(projectPath);
      linkless = !nameUnnamed(*m_calls, tmp.fd.get(), dir, nativeTarget, projectPath, tmp.name, tmp.slot);
      if (linkless) throw Failure(failure::kIoError, "no name for an unnamed file", "FileSystem");
      if (tmp.fd.close() != 0) throw errnoFailure(errno, projectPath);
    }
    int renamed = m_calls->rename(tmp.name.c_str(), nativeTarget.c_str(), meta.replace ? 0 : RENAME_NOREPLACE);
    if (renamed != 0 && !meta.replace && lacksFeature(errno)) {
      // No atomic no-replace rename here: a hard link fails on an existing name just the same.
      renamed = m_calls->link(tmp.name.c_str(), nativeTarget.c_str());
      if (renamed == 0) {
        ::unlink(tmp.name.c_str());
      } else if (lacksFeature(errno) || errno == EPERM) {
        // Nor hard links (FAT, exFAT): the name is looked at just before the rename, the
        // nearest this file system comes to not replacing a file that appeared meanwhile.
        struct stat st;
        if (::lstat(nativeTarget.c_str(), &st) == 0) {
          errno = EEXIST;
        } else {
          renamed = m_calls->rename(tmp.name.c_str(), nativeTarget.c_str(), 0);
        }
      }
    }
    if (renamed != 0) throw errnoFailure(errno, projectPath);
    temporary::forget(tmp.slot);
  } catch (...) {
    discard();
    if (!linkless) throw;
  }
  if (linkless) {
    // This system makes unnamed files but cannot name them: named temporaries from now on.
    m_unnamedFiles = false;
    return replaceAtomically(projectPath, nativeTarget, fill, meta);
  }
  if (meta.durable) noteUnflushed(syncDirectory(*m_calls, dir), projectPath);
  noteAdded(nativeTarget);
  // What killed writes of this file (copies, exports, backups) left beside it is stale now.
  removeLeftTemporaries(*m_calls, dir, nativeTarget);
}

namespace {

// The text that a new file was given, read from it again, for a save that turns out to need
// another way after the writing.
std::string readBack(int fd, std::size_t size, const std::string& projectPath) {
  std::string text(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, text.data() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw errnoFailure(n < 0 ? errno : EIO, projectPath);
    done += static_cast<std::size_t>(n);
  }
  return text;
}

// The pieces of a text on their way into a new file, a block at a time.
struct Spool {
  static constexpr std::size_t kBlock = 64 * 1024;
  std::string pending;     // not yet written; the whole rest of the text once `whole` or `failed`
  FileDescriptor fd;       // the new file, once the looks before the writing are done
  std::size_t written = 0;
  bool started = false;
  bool whole = false;      // the save needs the whole text: nothing goes into a file here
  std::exception_ptr failed;
};

}  // namespace

void PosixFileSystem::replaceKeepingBackup(const std::string& path, const TextWriter& write,
                                           const std::string& backup, const std::optional<FileIdentity>& original) {
  m_warning.reset();
  // The new text goes into the new file as the writer makes it, so that it is never held
  // whole. The looks that come before the writing are made when the first block is ready;
  // one that fails, or a way of saving that needs the whole text (a project reached
  // through a link, a backup in another directory, a system without unnamed files or
  // exchange), only stops the writing into the file: the rest of the text is kept, and the
  // failure is thrown once the writer is done, so that what it says and whether its text
  // differs come first, as when the text was made whole before the save.
  Spool spool;
  spool.pending.reserve(2 * Spool::kBlock);
  std::string target, landing, backupTarget, dir;
  auto start = [&] {
    auto t = resolveTarget(path);
    if (!t) throw errnoFailure(ENOENT, path);
    target = *t;
    const Landing l = landingOf(path, target);
    auto b = resolveTarget(backup);
    if (!b) throw errnoFailure(ENOENT, backup);
    backupTarget = *b;
    landing = l.native;
    dir = parentOf(target);
    // A project reached through a link, or a backup in another directory, is not exchanged:
    // the backup could not be the original renamed.
    if (!l.exists || landing != target || parentOf(backupTarget) != dir || !m_exchange || !m_unnamedFiles) {
      spool.whole = true;
      return;
    }
    if (backupTarget == target)
      throw Failure(failure::kPermissionDenied, Message(MessageId::FailCopyOntoItself).text(backup), "FileSystem");
    // The backup's name is replaced by a rename, a link under it included (never written
    // through); what may not be replaced is refused before anything is made.
    struct stat bst;
    if (::lstat(backupTarget.c_str(), &bst) == 0) {
      if (!S_ISLNK(bst.st_mode)) landingOf(backup, backupTarget, false);
    } else if (errno != ENOENT) {
      throw errnoFailure(errno, backup);
    }
    refuseAppendOnly(dir, path);
    // Readable too: a save that must take the other way after all reads its text back.
    spool.fd = FileDescriptor(m_calls->openUnnamed(dir.c_str(), O_RDWR | O_CLOEXEC, 0600));
    if (!spool.fd) {
      if (!lacksFeature(errno) && errno != EISDIR) throw errnoFailure(errno, path);
      m_unnamedFiles = false;
      spool.whole = true;
      return;
    }
    // Locked while it lives, which is past the backup's rename: a save of this project that
    // comes next, and tidies, leaves it alone.
    if (m_calls->flock(spool.fd.get(), LOCK_EX | LOCK_NB) != 0) throw errnoFailure(errno, path);
  };
  auto flush = [&] {
    if (spool.failed || spool.whole) return;
    try {
      if (!spool.started) {
        spool.started = true;
        start();
        if (spool.whole) return;
      }
      writeAll(spool.fd.get(), spool.pending.data(), spool.pending.size(), static_cast<off_t>(spool.written), path);
      spool.written += spool.pending.size();
      spool.pending.clear();
    } catch (...) {
      spool.failed = std::current_exception();
    }
  };
  write([&](std::string_view piece) {
    spool.pending.append(piece);
    if (spool.pending.size() >= Spool::kBlock) flush();
  });
  flush();
  if (spool.failed) std::rethrow_exception(spool.failed);
  if (spool.whole) {
    FileSystem::replaceKeepingBackup(path, textOf(spool.pending), backup, original);
  } else {
    std::string().swap(spool.pending);
    exchangeBackup(path, spool.fd, spool.written, backup, original, target, backupTarget);
  }
  // The new file and the backup are in place: what earlier saves of this project that were
  // killed left beside it has a newer backup now.
  removeLeftTemporaries(*m_calls, parentOf(landing), landing);
  removeLeftTemporaries(*m_calls, parentOf(backupTarget), backupTarget);
}

void PosixFileSystem::exchangeBackup(const std::string& path, FileDescriptor& fd, std::size_t size,
                                     const std::string& backup, const std::optional<FileIdentity>& original,
                                     const std::string& target, const std::string& backupTarget) {
  const std::string dir = parentOf(target);
  takeMetadata(*m_calls, target, fd.get(), path);
  // The one flush of the new text: the backup is the original, already on disk.
  if (m_calls->fsync(fd.get()) != 0) throw errnoFailure(errno, path);

  bool exchanged = false;
  {
    // From the naming of the new file to the backup's rename no signal ends the program: it
    // would leave the original under a temporary name.
    const temporary::Hold hold;
    if (hold.ending()) throw ending(path);
    std::string name;
    int slot = -1;
    // Without a name (no links here) the copied backup follows, outside the Hold.
    if (!nameUnnamed(*m_calls, fd.get(), dir, target, path, name, slot)) m_unnamedFiles = false;
    if (!name.empty()) {
      auto removeNew = [&] {
        ::unlink(name.c_str());
        temporary::forget(slot);
      };
      if (m_calls->rename(name.c_str(), target.c_str(), RENAME_EXCHANGE) != 0) {
        const int err = errno;
        removeNew();
        if (!lacksFeature(err)) throw errnoFailure(err, path);
        m_exchange = false;
      } else {
        exchanged = true;
        // The temporary name now holds what the project's name held: it must be the file
        // that was read and checked, or another program's save came between.
        struct stat out;
        const bool expected =
            !original || (::lstat(name.c_str(), &out) == 0 && static_cast<std::uint64_t>(out.st_dev) == original->device &&
                          static_cast<std::uint64_t>(out.st_ino) == original->file);
        int err = 0;
        if (!expected || m_calls->rename(name.c_str(), backupTarget.c_str(), 0) != 0) {
          err = expected ? errno : 0;
          // Back as it was: the other program's file (or the original) under the project's
          // name, and the new text under the temporary one, removed.
          if (m_calls->rename(name.c_str(), target.c_str(), RENAME_EXCHANGE) != 0) {
            const int back = errno;
            temporary::forget(slot);  // it holds the file that was the project: kept
            // Under a name of its own where it can be given one: a temporary's name is one
            // that a later save tidies away.
            const std::string kept = target + ".kept";
            const bool moved = m_calls->rename(name.c_str(), kept.c_str(), RENAME_NOREPLACE) == 0;
            throw Failure(failure::kIoError,
                          Message(MessageId::FailExchangeBack)
                              .text(projectOf(moved ? kept : name))
                              .failure(errnoFailure(back, path)),
                          "FileSystem");
          }
          removeNew();
          if (!expected)
            throw Failure(failure::kChangedOnDisk, Message(MessageId::FailChangedOnDisk).text(path), "FileSystem");
          throw errnoFailure(err, backup);
        }
        temporary::forget(slot);
      }
    }
  }
  if (!exchanged) {
    // Saved the way that copies the backup after all: with the text just written.
    const std::string text = readBack(fd.get(), size, path);
    fd.close();
    return FileSystem::replaceKeepingBackup(path, textOf(text), backup, original);
  }
  noteUnflushed(syncDirectory(*m_calls, dir), path);
  noteAdded(target);
  noteAdded(backupTarget);
}

bool PosixFileSystem::entryExists(const std::string& path) {
  auto r = resolveTarget(path);
  struct stat st;
  if (!r) return false;
  if (::lstat(r->c_str(), &st) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  throw errnoFailure(errno, path);
}

void PosixFileSystem::checkReplaceable(const std::string& path) {
  if (auto r = resolveTarget(path)) landingOf(path, *r);
}

void PosixFileSystem::writeFileAtomic(const std::string& path, std::string_view content,
                                      const std::function<void()>& beforeRename) {
  auto target = resolveTarget(path);
  if (!target) throw errnoFailure(ENOENT, path);
  const Landing landing = landingOf(path, *target);
  WriteMeta meta;
  if (landing.exists) meta.from = landing.native;
  meta.beforeRename = beforeRename;
  replaceAtomically(
      path, landing.native, [&](int fd) { writeAll(fd, content.data(), content.size(), 0, path); }, meta);
}

void PosixFileSystem::makeBackup(const std::string& source, const std::string& destination) {
  copy(source, destination, CopyKind::Backup);
}

void PosixFileSystem::copyFile(const std::string& source, const std::string& destination, bool overwrite) {
  copy(source, destination, overwrite ? CopyKind::Overwrite : CopyKind::New);
}

bool PosixFileSystem::copyFileIfAbsent(const std::string& source, const std::string& destination) {
  return copy(source, destination, CopyKind::IfAbsent);
}

bool PosixFileSystem::copy(const std::string& source, const std::string& destination, CopyKind kind) {
  const bool backup = kind == CopyKind::Backup;
  const bool overwrite = backup || kind == CopyKind::Overwrite;
  struct stat ss;
  auto src = resolveExisting(source, ss);
  if (!src || !S_ISREG(ss.st_mode)) throw notFound(source);
  auto dst = resolveTarget(destination);
  if (!dst) throw errnoFailure(ENOENT, destination);
  struct stat lst;
  const bool exists = ::lstat(dst->c_str(), &lst) == 0;
  const int lstatError = exists ? 0 : errno;
  // Something has the name: not copied, whatever it is.
  if (kind == CopyKind::IfAbsent && exists) return false;
  // A data copy whose target, found as a reading finds it, is its own source would only
  // make a twin of it that differs in case; a backup's own link is replaced, not followed.
  struct stat ds;
  bool foundTarget = false;
  if (backup) {
    foundTarget = !(exists && S_ISLNK(lst.st_mode)) && statOf(*dst, ds);
  } else if (!exists && lstatError == ENOENT && *dst == nativeOf(destination)) {
    // The name as written was just found missing: only a twin in case is left to look for.
    auto twin = resolveMissing(*dst);
    foundTarget = twin && *twin != *dst && statOf(*twin, ds);
  } else {
    foundTarget = resolveExisting(destination, ds).has_value();
  }
  const bool itself = foundTarget && ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino;
  if (kind == CopyKind::IfAbsent && itself) return false;
  if (itself)
    throw Failure(failure::kPermissionDenied, Message(MessageId::FailCopyOntoItself).text(destination), "FileSystem");
  if (exists && !overwrite) throw errnoFailure(EEXIST, destination);
  // A backup replaces a link under its name: written through, it would put the project's
  // bytes and mode into whatever file the link names, perhaps far from the project. A name
  // found missing a moment ago is not looked at again.
  const Landing landing = exists || lstatError != ENOENT ? landingOf(destination, *dst, !backup) : Landing{*dst};
  const FileDescriptor in(::open(src->c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) throw errnoFailure(errno, source);
  WriteMeta meta;
  meta.mtime = ss.st_mtim;
  if (backup) {
    meta.from = *src;  // the backup is the project's twin, private where the project is
  } else {
    if (landing.exists) meta.from = landing.native;
    meta.newMode = (ss.st_mode & 0777) & ~g_umask;
    meta.replace = overwrite;
    // A data copy is whole or absent for everyone who looks, as the rename makes it; it is
    // not forced to the disk one by one as a project is: its source stays where it was, and
    // a flush per file would make copying thousands of files take minutes.
    meta.durable = false;
  }
  replaceAtomically(
      destination, landing.native, [&](int fd) { copyBytes(in.get(), fd, ss, source, destination, m_copyListener); }, meta);
  return true;
}

std::unique_ptr<FileLock> PosixFileSystem::lockForSave(const std::string& path) {
  auto r = resolve(path);
  if (!r) return nullptr;
  for (;;) {
    // Only an ordinary file is opened: a FIFO would wait for a writer and a device might act
    // on being opened. What is not one is refused by the checks that follow the lock.
    struct stat st;
    if (!statOf(*r, st) || !S_ISREG(st.st_mode)) return nullptr;
    FileDescriptor fd(::open(r->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
      if (errno == ENOENT) return nullptr;
      throw errnoFailure(errno, path);
    }
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    // Asked for again and again rather than waited for: a holder that never lets go must
    // not keep a window frozen or a batch run waiting for ever.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockPatienceMs);
    while (m_calls->flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) throw errnoFailure(errno, path);
      if (std::chrono::steady_clock::now() >= giveUp)
        throw Failure(failure::kBusy, Message(MessageId::FailLockedByAnother).text(path), "FileSystem");
      ::usleep(5000);
    }
    // The lock is on the file that was open; a save that finished meanwhile renamed a new
    // file into the name, and that one is the file to lock.
    struct stat named;
    const bool same = ::stat(r->c_str(), &named) == 0 && st.st_dev == named.st_dev && st.st_ino == named.st_ino;
    if (same) return std::make_unique<PosixFileLock>(std::move(fd));
  }
}

void PosixFileSystem::createDirectory(const std::string& path) {
  auto target = resolveTarget(withoutClosingSeparators(path));
  if (!target) throw errnoFailure(ENOENT, path);
  if (::mkdir(target->c_str(), 0777) != 0) throw errnoFailure(errno, path);
  noteAdded(*target, DT_DIR);
  m_directories.insert(dirKey(*target));
}

void PosixFileSystem::deleteFile(const std::string& path) {
  auto target = resolveTarget(path);
  struct stat st;
  if (!target || !statOf(*target, st)) throw notFound(path);
  if (S_ISDIR(st.st_mode)) throw errnoFailure(EISDIR, path);
  if (::unlink(target->c_str()) != 0) throw errnoFailure(errno, path);
  noteRemoved(*target);
}

std::vector<Volume> PosixFileSystem::volumes() {
  std::vector<Volume> result;
  std::ifstream mounts("/proc/self/mounts");
  std::string device, mountPoint, type, rest;
  while (mounts >> device >> mountPoint >> type && std::getline(mounts, rest)) {
    // Octal escapes such as \040 for a space in the mount point.
    std::string decoded;
    for (std::size_t i = 0; i < mountPoint.size(); ++i) {
      if (mountPoint[i] == '\\' && i + 3 < mountPoint.size()) {
        decoded += static_cast<char>(std::strtol(mountPoint.substr(i + 1, 3).c_str(), nullptr, 8));
        i += 3;
      } else {
        decoded += mountPoint[i];
      }
    }
    if (decoded != "/" && device.rfind("/dev/", 0) != 0) continue;
    if (decoded.rfind("/proc", 0) == 0 || decoded.rfind("/sys", 0) == 0 || decoded.rfind("/dev", 0) == 0) continue;
    Volume v;
    v.root = projectOf(decoded);
    v.label = decoded == "/" ? projectOf(baseOf(device)) : projectOf(baseOf(decoded));
    if (v.label.empty()) v.label = "/";
    if (std::none_of(result.begin(), result.end(), [&](const Volume& o) { return o.root == v.root; }))
      result.push_back(v);
  }
  if (std::none_of(result.begin(), result.end(), [](const Volume& v) { return v.root == "/"; }))
    result.insert(result.begin(), Volume{"/", "/"});
  std::sort(result.begin(), result.end(), [](const Volume& a, const Volume& b) { return a.root < b.root; });
  return result;
}

std::string PosixFileSystem::volumeLabel(const std::string& path) {
  auto r = resolve(path);
  if (!r) return {};
  std::string full = *r;
  if (full.empty() || full[0] != '/') {
    full = m_codePage->toUtf8(currentDir()) + "/" + full;
  }
  std::string best, label;
  for (const Volume& v : volumes()) {
    const std::string root = m_codePage->toUtf8(v.root);
    bool under = root == "/" || full == root || full.rfind(root + "/", 0) == 0;
    if (under && root.size() >= best.size()) {
      best = root;
      label = v.label;
    }
  }
  return label;
}

}  // namespace tamrel

namespace tamrel {

DirectoryListing PosixFileSystem::listDirectory(const std::string& path) {
  auto r = resolve(path);
  if (!r) throw errnoFailure(ENOENT, path);
  DIR* d = ::opendir(r->empty() ? "." : r->c_str());
  if (!d) throw errnoFailure(errno, path);
  DirectoryListing listing;
  const int fd = ::dirfd(d);
  struct stat st;
  if (::fstat(fd, &st) == 0) {
    listing.device = static_cast<std::uint64_t>(st.st_dev);
    listing.inode = static_cast<std::uint64_t>(st.st_ino);
  }
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    DirectoryEntry entry;
    auto cp = m_codePage->fromUtf8(n);
    entry.nameFits = cp.has_value();
    entry.name = cp ? std::move(*cp) : std::string(n);
    entry.hidden = n[0] == '.';
    unsigned char type = e->d_type;
    entry.symlink = type == DT_LNK;
    if (type == DT_UNKNOWN && ::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      // Some file systems do not say what an entry is; lstat does.
      entry.symlink = S_ISLNK(st.st_mode);
      type = entry.symlink ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_REG) {
      entry.kind = EntryKind::File;
    } else if ((type == DT_DIR || type == DT_LNK) && ::fstatat(fd, n, &st, 0) == 0) {
      // The identity of what the name leads to, so that a walk can see a directory again.
      entry.kind = S_ISDIR(st.st_mode) ? EntryKind::Directory : S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
      entry.device = static_cast<std::uint64_t>(st.st_dev);
      entry.inode = static_cast<std::uint64_t>(st.st_ino);
    }
    listing.entries.push_back(std::move(entry));
    errno = 0;
  }
  const int err = errno;
  ::closedir(d);
  if (err != 0) throw errnoFailure(err, path);
  return listing;
}

}  // namespace tamrel
