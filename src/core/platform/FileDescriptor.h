// SPDX-License-Identifier: GPL-3.0-or-later
// An open POSIX file descriptor that closes itself: every way out of a routine, a failure
// included, closes what the routine opened, without a close call at each of them.
#pragma once

#include <unistd.h>

#include <utility>

namespace tamrel {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }

  int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }

  // Closes it now and says how that went: a written file's last write error may show only
  // here, so a writer asks instead of leaving it to the destructor. 0 when nothing was open.
  int close() { return m_fd < 0 ? 0 : ::close(std::exchange(m_fd, -1)); }

 private:
  int release() { return std::exchange(m_fd, -1); }
  void reset(int fd = -1) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }

  int m_fd = -1;
};

}  // namespace tamrel
