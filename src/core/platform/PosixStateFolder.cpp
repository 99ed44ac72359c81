/*
 * Locates the per-user state directory and replaces files in one step, so a reader sees the old
 * bytes or the new, never a mixture. The bytes go to a temporary file beside the target, which is
 * then renamed over it. Neither function creates directories, so the parent must exist before a
 * write.
 */
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/StateFolder.h"
#include "platform/TemporaryFiles.h"

namespace tamrel::state {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, int err) {
  throw std::runtime_error(path.string() + ": " + std::strerror(err));
}

}  // namespace

std::filesystem::path folder() {
  // A relative or empty value is passed over for HOME; "/var/s" gives "/var/s/tamrel".
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') return std::filesystem::path(state) / "tamrel";
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw std::runtime_error("не задана переменная HOME");
  return std::filesystem::path(home) / ".local" / "state" / "tamrel";
}

void writeDurably(const std::filesystem::path& path, std::string_view bytes, bool flush) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path tmp =
      path.parent_path() / (".~tmr" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
  // Remembered before the file exists, so it is never on disk unrecorded.
  const int slot = temporary::remember(tmp.c_str());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int err = errno;
    temporary::forget(slot);
    fail(path, err);
  }
  auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    temporary::forget(slot);
    fail(path, err);
  };
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so it is reported as ENOSPC instead of looping forever.
    if (n <= 0) abandon(n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  // Must precede the rename, or a crash could leave path naming incomplete data.
  if (flush && ::fsync(fd) != 0) abandon(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    temporary::forget(slot);
    fail(path, err);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    temporary::forget(slot);
    fail(path, err);
  }
  temporary::forget(slot);
  if (!flush) return;
  // Flushes the rename itself; a failure doesn't throw, as path already holds the new bytes.
  if (const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace tamrel::state
