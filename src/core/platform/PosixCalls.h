// SPDX-License-Identifier: GPL-3.0-or-later
// The system calls by which PosixFileSystem makes, flushes, names and locks files, gathered in
// one object so that a file system lacking a feature (no unnamed files, no exchange, no modes,
// as on exFAT and FAT) can be stood in for, and the order in which a save reaches the disk can
// be recorded. Each returns what the call returns and leaves errno as the call leaves it.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {

class PosixCalls {
 public:
  virtual ~PosixCalls() = default;

  // An unnamed file in directory dir (O_TMPFILE), opened for writing with flags besides.
  virtual int openUnnamed(const char* dir, int flags, mode_t mode) { return ::open(dir, O_TMPFILE | flags, mode); }
  // An open for reading, locking or creating a named file (the lock's and temporaries' opens).
  virtual int open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
  virtual int fsync(int fd) { return ::fsync(fd); }
  // fsync of a directory, told apart from a file's so that the order of the two can be seen.
  virtual int fsyncDirectory(int fd) { return ::fsync(fd); }
  virtual int fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
  virtual int fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
  virtual int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    return ::linkat(fromDir, from, toDir, to, flags);
  }
  virtual int link(const char* from, const char* to) { return ::link(from, to); }
  // rename with renameat2's flags (0, RENAME_NOREPLACE, RENAME_EXCHANGE).
  virtual int rename(const char* from, const char* to, unsigned flags) {
    return flags == 0 ? ::rename(from, to) : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
  }
  virtual int flock(int fd, int operation) { return ::flock(fd, operation); }

  // The calls of the system itself.
  static PosixCalls& system() {
    static PosixCalls calls;
    return calls;
  }
};

}  // namespace tamrel
