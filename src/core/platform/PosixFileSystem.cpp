#include "platform/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel {
namespace {

bool isDrivePath(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

// A project path in the native form: UTF-8 and "/" separators.
std::string nativeOf(const std::string& path) { return cp1251::toUtf8(slashes(path)); }

std::string projectOf(const std::string& native) {
  auto converted = cp1251::fromUtf8(native);
  return converted ? *converted : native;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  // Both upper-cased already. "*" any run, "?" one character; iterative with one backtrack point.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) { ++p; ++n; }
    else if (p < pattern.size() && pattern[p] == '*') { starP = p++; starN = n; }
    else if (starP != std::string_view::npos) { p = starP + 1; n = ++starN; }
    else return false;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A pattern "stem.*" also matches the bare stem on Windows; here a name must have the dot.
bool hasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

Failure errnoFailure(int err, const std::string& what) {
  std::string where = " (" + what + ")";
  switch (err) {
    case ENOENT: case ENOTDIR: return Failure(failure::kPathNotFound, cp1251::ru("Путь не найден") + where, "FileSystem");
    case EACCES: case EPERM: case EROFS:
      return Failure(failure::kPermissionDenied, cp1251::ru("Отказано в разрешении") + where, "FileSystem");
    case EEXIST: return Failure(failure::kFileExists, cp1251::ru("Файл уже существует") + where, "FileSystem");
    case ENOSPC: case EDQUOT: return Failure(failure::kDiskFull, cp1251::ru("Диск заполнен") + where, "FileSystem");
    case EISDIR: return Failure(75, cp1251::ru("Ошибка доступа к пути/файлу: это каталог") + where, "FileSystem");
    default: {
      auto sys = cp1251::fromUtf8(std::strerror(err));
      return Failure(failure::kIoError, cp1251::ru("Ошибка ввода/вывода: ") + (sys ? *sys : std::string()) + where,
                     "FileSystem");
    }
  }
}

Failure notFound(const std::string& path) {
  return Failure(failure::kFileNotFound, cp1251::ru("Файл не найден (") + path + ")", "FileSystem");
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

}  // namespace

const std::vector<PosixFileSystem::Entry>& PosixFileSystem::listing(const std::string& nativeDir) {
  auto it = m_listings.find(nativeDir);
  if (it != m_listings.end()) return it->second;
  std::vector<Entry> entries;
  if (DIR* d = ::opendir(nativeDir.empty() ? "." : nativeDir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      auto cp = cp1251::fromUtf8(name);
      entries.push_back({name, cp ? cp1251::upper(*cp) : std::string()});
    }
    ::closedir(d);
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.native < b.native; });
  return m_listings.emplace(nativeDir, std::move(entries)).first->second;
}

std::optional<std::string> PosixFileSystem::matchChild(const std::string& nativeDir, const std::string& component) {
  std::string exact = (nativeDir == "/" ? "/" : nativeDir + "/") + component;
  struct stat st;
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  auto cp = cp1251::fromUtf8(component);
  if (!cp) return std::nullopt;
  const std::string wanted = cp1251::upper(*cp);
  for (const Entry& e : listing(nativeDir))
    if (!e.upper.empty() && e.upper == wanted) return (nativeDir == "/" ? "/" : nativeDir + "/") + e.native;
  return std::nullopt;
}

std::optional<std::string> PosixFileSystem::resolve(const std::string& path) {
  if (path.empty() || isDrivePath(path)) return std::nullopt;
  const std::string native = nativeOf(path);
  struct stat st;
  if (::lstat(native.c_str(), &st) == 0) return native;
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

std::string PosixFileSystem::currentDir() {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) throw errnoFailure(errno, "getcwd");
    buf.resize(buf.size() * 2);
  }
  return projectOf(buf.data());
}

std::vector<std::string> PosixFileSystem::find(const std::string& path, bool directoriesToo) {
  std::vector<std::string> found;
  if (path.empty() || isDrivePath(path)) return found;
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
  struct stat st;
  if (!statOf(nativeDir, st) || !S_ISDIR(st.st_mode)) return found;
  auto accept = [&](const std::string& nativeName) {
    if (nativeName.empty() || nativeName[0] == '.') return false;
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
    const std::string pattern = cp1251::upper(fileName);
    for (const Entry& e : listing(nativeDir))
      if (!e.upper.empty() && wildcardMatch(pattern, e.upper) && accept(e.native)) found.push_back(projectOf(e.native));
    return found;
  }
  auto child = matchChild(nativeDir, nativeOf(fileName));
  if (child && accept(baseOf(*child))) found.push_back(projectOf(baseOf(*child)));
  return found;
}

bool PosixFileSystem::fileExists(const std::string& path) {
  auto r = resolve(path);
  struct stat st;
  return r && statOf(*r, st) && S_ISREG(st.st_mode);
}

bool PosixFileSystem::directoryExists(const std::string& path) {
  auto r = resolve(path);
  struct stat st;
  return r && statOf(*r, st) && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::sameFile(const std::string& a, const std::string& b) {
  auto ra = resolve(a), rb = resolve(b);
  struct stat sa, sb;
  if (!ra || !rb || !statOf(*ra, sa) || !statOf(*rb, sb)) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::int64_t PosixFileSystem::fileLength(const std::string& path) {
  auto r = resolve(path);
  struct stat st;
  if (!r || !statOf(*r, st) || !S_ISREG(st.st_mode)) throw notFound(path);
  return static_cast<std::int64_t>(st.st_size);
}

FileStamp PosixFileSystem::stamp(const std::string& path) {
  auto r = resolve(path);
  struct stat st;
  if (!r || !statOf(*r, st)) return {};
  return {static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

std::string PosixFileSystem::readFile(const std::string& path) {
  auto r = resolve(path);
  if (!r) throw notFound(path);
  struct stat st;
  if (!statOf(*r, st)) throw notFound(path);
  if (S_ISDIR(st.st_mode)) throw errnoFailure(EISDIR, path);
  int fd = ::open(r->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw errnoFailure(errno, path);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      throw errnoFailure(err, path);
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

void PosixFileSystem::checkReadable(const std::string& path) {
  auto r = resolve(path);
  struct stat st;
  if (!r || !statOf(*r, st)) throw notFound(path);
  if (S_ISDIR(st.st_mode)) throw errnoFailure(EISDIR, path);
  int fd = ::open(r->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw errnoFailure(errno, path);
  ::close(fd);
}

template <class Fill>
void PosixFileSystem::replaceAtomically(const std::string& projectPath, const std::string& nativeTarget, Fill fill,
                                        std::optional<unsigned> modeFrom) {
  struct stat st;
  std::optional<unsigned> mode = modeFrom;
  if (statOf(nativeTarget, st)) {
    if (S_ISDIR(st.st_mode)) throw errnoFailure(EISDIR, projectPath);
    mode = st.st_mode & 07777;
  }
  if (!mode) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666u & ~static_cast<unsigned>(mask);
  }
  const std::string dir = parentOf(nativeTarget);
  std::string tmpl = (dir == "/" ? "/" : dir + "/") + "." + baseOf(nativeTarget) + ".tamrel-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) throw errnoFailure(errno, projectPath);
  const std::string tmpName = name.data();
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(tmpName.c_str());
    throw errnoFailure(err, projectPath);
  };
  auto writeAll = [&](const char* data, std::size_t size) {
    while (size > 0) {
      ssize_t n = ::write(fd, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(errno);
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  };
  try {
    fill(writeAll);
  } catch (...) {
    ::close(fd);
    ::unlink(tmpName.c_str());
    throw;
  }
  if (::fchmod(fd, static_cast<mode_t>(*mode)) != 0) fail(errno);
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmpName.c_str());
    throw errnoFailure(err, projectPath);
  }
  if (::rename(tmpName.c_str(), nativeTarget.c_str()) != 0) {
    int err = errno;
    ::unlink(tmpName.c_str());
    throw errnoFailure(err, projectPath);
  }
  if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  // The new file is part of the listing now.
  m_listings.erase(dir);
}

void PosixFileSystem::writeFileAtomic(const std::string& path, std::string_view content) {
  auto target = resolve(path);
  if (!target) throw errnoFailure(ENOENT, path);
  replaceAtomically(
      path, *target, [&](auto& writeAll) { writeAll(content.data(), content.size()); }, std::nullopt);
}

void PosixFileSystem::copyFile(const std::string& source, const std::string& destination, bool overwrite) {
  auto src = resolve(source);
  struct stat ss;
  if (!src || !statOf(*src, ss) || !S_ISREG(ss.st_mode)) throw notFound(source);
  auto dst = resolve(destination);
  if (!dst) throw errnoFailure(ENOENT, destination);
  struct stat ds;
  if (statOf(*dst, ds)) {
    if (ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino)
      throw Failure(failure::kPermissionDenied,
                    cp1251::ru("Отказано в разрешении: файл нельзя скопировать сам в себя (") + destination + ")",
                    "FileSystem");
    if (!overwrite) throw errnoFailure(EEXIST, destination);
  }
  int in = ::open(src->c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw errnoFailure(errno, source);
  try {
    replaceAtomically(
        destination, *dst,
        [&](auto& writeAll) {
          char buf[1 << 16];
          for (;;) {
            ssize_t n = ::read(in, buf, sizeof buf);
            if (n < 0) {
              if (errno == EINTR) continue;
              throw errnoFailure(errno, source);
            }
            if (n == 0) break;
            writeAll(buf, static_cast<std::size_t>(n));
          }
        },
        static_cast<unsigned>(ss.st_mode & 0777));
  } catch (...) {
    ::close(in);
    throw;
  }
  ::close(in);
}

void PosixFileSystem::createDirectory(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  auto target = resolve(p);
  if (!target) throw errnoFailure(ENOENT, path);
  if (::mkdir(target->c_str(), 0777) != 0) throw errnoFailure(errno, path);
  m_listings.erase(parentOf(*target));
}

void PosixFileSystem::deleteFile(const std::string& path) {
  auto target = resolve(path);
  struct stat st;
  if (!target || !statOf(*target, st)) throw notFound(path);
  if (S_ISDIR(st.st_mode)) throw errnoFailure(EISDIR, path);
  if (::unlink(target->c_str()) != 0) throw errnoFailure(errno, path);
  m_listings.erase(parentOf(*target));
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
    full = cp1251::toUtf8(currentDir()) + "/" + full;
  }
  std::string best, label;
  for (const Volume& v : volumes()) {
    const std::string root = cp1251::toUtf8(v.root);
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
    auto cp = cp1251::fromUtf8(n);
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
